// One slot of the event schedule in EVENTCFG.DAT.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board/code_tables.h"
#include "board/field_meaning.h"
#include "board/record_layout.h"

namespace qbbs {

inline constexpr std::size_t EventRecordSize = 19;
inline constexpr int MaxEvents = 30;

struct EventRecord {
  std::uint8_t status = 0;  // Deleted, Enabled or Disabled, as stored
  std::int32_t time = 0;
  std::uint8_t errorLevel = 0;
  std::uint8_t days = 0;  // bit 0 Sunday to bit 6 Saturday
  std::uint8_t forced = 0;
};

template <class Visitor>
constexpr void Layout(Visitor& v, EventRecord& r) {
  v.Field("status", r.status, CodeNamed(EventStatusNames));
  v.Field("time", r.time);
  v.Field("errorLevel", r.errorLevel);
  v.Field("days", r.days, Meaning::Days);
  v.Field("forced", r.forced, Meaning::Boolean);
  v.Skip(11);  // bytes 8 to 18 are not shown
}
static_assert(LayoutOffset<EventRecord>("time") == 1);
static_assert(LayoutOffset<EventRecord>("errorLevel") == 5);
static_assert(LayoutOffset<EventRecord>("forced") == 7);
static_assert(LayoutSize<EventRecord>() == EventRecordSize);

}  // namespace qbbs
