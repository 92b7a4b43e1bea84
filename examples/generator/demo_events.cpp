#include "examples/generator/demo_board.h"
#include "examples/generator/event_file.h"

namespace qbbs::build {
namespace {

constexpr std::uint8_t Deleted = 0, Enabled = 1, Disabled = 2;
constexpr std::uint8_t Sunday = 1, Monday = 2, Tuesday = 4, Wednesday = 8, Thursday = 16, Friday = 32, Saturday = 64;
constexpr std::uint8_t Weekdays = Monday | Tuesday | Wednesday | Thursday | Friday;
constexpr std::uint8_t Weekend = Sunday | Saturday;
constexpr std::uint8_t EveryDay = Weekdays | Weekend;

}  // namespace

// Event times are minutes after midnight.
Bytes DemoEventFile() {
  std::vector<EventFields> events = {
      {.status = Enabled, .time = 180, .errorLevel = 50, .days = EveryDay, .forced = 1},  // nightly maintenance
      {.status = Enabled, .time = 240, .errorLevel = 60, .days = Weekdays, .forced = 1},  // zone mail hour
      {.status = Enabled, .time = 300, .errorLevel = 70, .days = Weekend},                // nodelist update
      {.status = Disabled, .time = 1380, .errorLevel = 80, .days = Friday},               // file echo scan
      {.status = Enabled, .time = 720, .errorLevel = 90, .days = Sunday},                 // weekly backup
      {.status = Deleted, .time = 600, .errorLevel = 40, .days = Monday | Thursday},      // old door reset
      {.status = Disabled, .time = 30, .errorLevel = 100, .days = Tuesday | Wednesday, .forced = 1},
      {.status = Enabled, .time = 1425, .errorLevel = 255, .days = Saturday},  // statistics
  };
  events.resize(30);  // the remaining slots stay deleted and empty
  return EventFileBytes(events);
}

}  // namespace qbbs::build
