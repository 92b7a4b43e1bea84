// One slot of the event schedule in EVENTCFG.DAT.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "record_layout.h"

namespace qbbs {

inline constexpr std::size_t EventRecordSize = 19;
inline constexpr int MaxEvents = 30;

enum EventStatus : std::uint8_t { Deleted = 0, Enabled = 1, Disabled = 2 };

struct EventRecord {
  std::uint8_t status = 0;  // an EventStatus as stored
  std::int32_t time = 0;
  std::uint8_t errorLevel = 0;
  std::uint8_t days = 0;  // bit 0 Sunday to bit 6 Saturday
  std::uint8_t forced = 0;
};

template <class Visitor>
constexpr void Layout(Visitor& v, EventRecord& r) {
  v.Field("status", r.status);
  v.Field("time", r.time);
  v.Field("errorLevel", r.errorLevel);
  v.Field("days", r.days);
  v.Field("forced", r.forced);
  v.Skip(11);  // bytes 8 to 18 are not shown
}
static_assert(LayoutSize<EventRecord>() == EventRecordSize);

inline EventRecord DecodeEventRecord(std::span<const std::uint8_t> bytes) {
  return DecodeRecord<EventRecord>(bytes);
}

}  // namespace qbbs
