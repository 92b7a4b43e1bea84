#include "evntdump/event_table.h"

#include <gtest/gtest.h>

#include "common/record_source.h"
#include "common/text_stream.h"
#include "examples/generator/event_file.h"

namespace qbbs {
namespace {

using build::EventFields;

EventRecord Event(const EventFields& fields) { return DecodeRecord<EventRecord>(build::EventRecordBytes(fields)); }

TEST(EventRow, PutsEachFieldInItsColumns) {
  // Event number in 1-6, status 7-20, time 21-25, forced 26-35,
  // errorlevel 36-46, days 47-65.
  struct Case {
    int number;
    EventFields fields;
    std::string row;
  };
  const Case cases[] = {
      {3,
       {.status = 1, .time = 45, .errorLevel = 50, .days = 62},
       "     3      Enabled    45       No          50            NYYYYYN"},
      {30, {.status = 0, .days = 65, .forced = 1}, "    30      Deleted     0       Yes          0            YNNNNNY"},
      {1,
       {.status = 2, .time = -1, .errorLevel = 255, .days = 128},
       "     1      Disabled   -1       No         255            NNNNNNN"},
      {12,
       {.status = 1, .time = 123456, .days = 127},
       "    12      Enabled 123456       No           0            YYYYYYY"},
      {5,
       {.status = 7, .time = INT32_MIN, .forced = 2},
       "     5      7       -2147483648       2            0            NNNNNNN"},
      {9,
       {.status = 1, .time = 0, .filler = 0xFF},
       "     9      Enabled     0       No           0            NNNNNNN"},
  };
  for (const Case& c : cases) EXPECT_EQ(EventRow(c.number, Event(c.fields)), c.row) << c.number;
}

TEST(EventRow, TimeOfFiveCharactersKeepsSixtyFiveColumns) {
  EXPECT_EQ(EventRow(30, Event({.time = 99999})).size(), 65u);
  EXPECT_EQ(EventRow(30, Event({.time = -9999})).size(), 65u);
  EXPECT_EQ(EventRow(30, Event({.time = 100000})).size(), 66u);
}

const std::string TableHead =
    "\r\n"
    "                     System Event Configuration\r\n"
    "\r\n"
    "  Event #   Status    Time    Forced   Errorlevel    Days:SMTWTFS   \r\n"
    " ------------------------------------------------------------------------\r\n";

TEST(WriteEventTable, WritesThirtyRowsFromThirtyRecords) {
  std::vector<EventFields> events(31);
  events[2] = {.status = 1, .time = 45, .errorLevel = 50, .days = 62};
  events[29] = {.status = 0, .days = 65, .forced = 1};
  events[30] = {.status = 1, .time = 77};  // a 31st record is never shown
  auto bytes = build::EventFileBytes(events);
  MemoryRecords source(bytes);
  TextStream report;
  ASSERT_TRUE(WriteEventTable(report, source));
  std::string expected = TableHead;
  for (int n = 1; n <= 30; ++n) {
    if (n == 3) {
      expected += "     3      Enabled    45       No          50            NYYYYYN\r\n";
    } else if (n == 30) {
      expected += "    30      Deleted     0       Yes          0            YNNNNNY\r\n";
    } else {
      expected += (n < 10 ? "     " : "    ") + std::to_string(n) +
                  "      Deleted     0       No           0            NNNNNNN\r\n";
    }
  }
  EXPECT_EQ(report.Held(), expected);
}

TEST(WriteEventTable, StopsAtTheFirstIncompleteRecord) {
  for (std::size_t size : {0u, 18u, 19u, 551u, 560u}) {
    auto bytes = build::EventFileBytes(std::vector<EventFields>(30));
    bytes.resize(size);
    MemoryRecords source(bytes);
    TextStream report;
    EXPECT_FALSE(WriteEventTable(report, source)) << size;
    std::size_t rows = size / 19;
    EXPECT_EQ(report.Held().size(), TableHead.size() + rows * 67) << size;
  }
}

}  // namespace
}  // namespace qbbs
