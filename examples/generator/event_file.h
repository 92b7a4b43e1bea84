// EVENTCFG.DAT from event field values.
#pragma once

#include <cstdint>
#include <vector>

#include "examples/generator/record_builder.h"

namespace qbbs::build {

struct EventFields {
  std::uint8_t status = 0;  // 0 deleted, 1 enabled, 2 disabled
  std::int32_t time = 0;
  std::uint8_t errorLevel = 0;
  std::uint8_t days = 0;  // bit 0 Sunday to bit 6 Saturday
  std::uint8_t forced = 0;
  std::uint8_t filler = 0;  // every one of bytes 8 to 18, never shown
};

inline constexpr std::size_t EventBytes = 19;

Bytes EventRecordBytes(const EventFields& event);
// One record per entry, in order.
Bytes EventFileBytes(const std::vector<EventFields>& events);

}  // namespace qbbs::build
