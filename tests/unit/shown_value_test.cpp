// How the reports show a stored value by the meaning its field's layout
// gives it: the codes padded to the widest name of their table, the colour
// names, the days, the Boolean bytes and the flag sets, each as the reports
// show it.
#include "report/shown_value.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "board/event_record.h"
#include "board/msg_area_record.h"
#include "examples/generator/event_file.h"
#include "examples/generator/msg_area_file.h"
#include "report/shown_fields.h"

namespace qbbs {
namespace {

struct CodeCase {
  unsigned code;
  const char* text;
};

// The text of a message area's field whose byte holds `code`.
template <class Set>
std::string AreaShown(ShownField<MsgAreaRecord> field, Set set, unsigned code) {
  build::MsgAreaFields fields;
  set(fields, static_cast<std::uint8_t>(code));
  return std::string(ShownFields<MsgAreaRecord>(DecodeRecord<MsgAreaRecord>(build::MsgAreaRecordBytes(fields)))[field]);
}

TEST(ShownCode, MailTypeIsEightColumnsWide) {
  for (const CodeCase& c : std::initializer_list<CodeCase>{
           {0, "Standard"}, {1, "NetMail "}, {2, "EMail   "}, {3, "EchoMail"}, {4, "4       "}, {255, "255     "}}) {
    EXPECT_EQ(AreaShown(
                  "mailType", [](build::MsgAreaFields& f, std::uint8_t v) { f.mailType = v; }, c.code),
              c.text)
        << c.code;
  }
}

TEST(ShownCode, MessageStatusIsSevenColumnsWide) {
  for (const CodeCase& c : std::initializer_list<CodeCase>{
           {0, "Both   "}, {1, "Private"}, {2, "Public "}, {3, "Ronly  "}, {4, "4      "}, {200, "200    "}}) {
    EXPECT_EQ(AreaShown(
                  "messageStatus", [](build::MsgAreaFields& f, std::uint8_t v) { f.messageStatus = v; }, c.code),
              c.text)
        << c.code;
  }
}

TEST(ShownCode, AliasPolicyIsFiveColumnsWide) {
  for (const CodeCase& c :
       std::initializer_list<CodeCase>{{0, "No   "}, {1, "Maybe"}, {2, "Yes  "}, {3, "3    "}, {255, "255  "}}) {
    EXPECT_EQ(AreaShown(
                  "aliases", [](build::MsgAreaFields& f, std::uint8_t v) { f.aliases = v; }, c.code),
              c.text)
        << c.code;
  }
}

std::string EventShown(ShownField<EventRecord> field, const build::EventFields& fields) {
  return std::string(ShownFields<EventRecord>(DecodeRecord<EventRecord>(build::EventRecordBytes(fields)))[field]);
}

TEST(ShownCode, EventStatusIsEightColumnsWide) {
  for (const CodeCase& c : std::initializer_list<CodeCase>{
           {0, "Deleted "}, {1, "Enabled "}, {2, "Disabled"}, {3, "3       "}, {255, "255     "}}) {
    EXPECT_EQ(EventShown("status", {.status = static_cast<std::uint8_t>(c.code)}), c.text) << c.code;
  }
}

TEST(ShownDays, ShowSundayFirstAndIgnoreBitSeven) {
  struct Case {
    std::uint8_t days;
    const char* text;
  };
  for (const Case& c : std::initializer_list<Case>{{0, "NNNNNNN"},
                                                   {1, "YNNNNNN"},
                                                   {62, "NYYYYYN"},
                                                   {65, "YNNNNNY"},
                                                   {127, "YYYYYYY"},
                                                   {128, "NNNNNNN"},
                                                   {255, "YYYYYYY"}}) {
    EXPECT_EQ(EventShown("days", {.days = c.days}), c.text) << int{c.days};
  }
}

TEST(ShownBoolean, IsYesOrNoAndAnotherByteItsNumberInThreeColumns) {
  for (const CodeCase& c : std::initializer_list<CodeCase>{{0, "No "}, {1, "Yes"}, {2, "2  "}, {255, "255"}}) {
    EXPECT_EQ(EventShown("forced", {.forced = static_cast<std::uint8_t>(c.code)}), c.text) << c.code;
  }
}

TEST(ShownColour, NamesTheSixteenTextColours) {
  const char* names[] = {"Black ",    "Blue",          "Green",     "Cyan",       "Red",         "Magenta",
                         "Brown",     "Light grey",    "Dark grey", "Light blue", "Light green", "Light cyan",
                         "Light red", "Light magenta", "Yellow",    "White"};
  for (long colour = 0; colour < 16; ++colour) {
    EXPECT_EQ(ShownInteger(colour, Meaning::Colour), names[colour]) << colour;
  }
}

TEST(ShownColour, ShowsOtherNumbersAsTheNumber) {
  EXPECT_EQ(ShownInteger(16, Meaning::Colour), "16");
  EXPECT_EQ(ShownInteger(255, Meaning::Colour), "255");
  EXPECT_EQ(ShownInteger(-1, Meaning::Colour), "-1");
  EXPECT_EQ(ShownInteger(32767, Meaning::Colour), "32767");
}

TEST(ShownFlags, ShowFlagOneFirst) {
  EXPECT_EQ(ShownInteger(0x81, Meaning::Flags), "X------X");
  EXPECT_EQ(ShownInteger(0x06, Meaning::Flags), "-XX-----");
}

TEST(ShownPlain, IsTheNumber) {
  EXPECT_EQ(ShownInteger(-32768, Meaning::Plain), "-32768");
  EXPECT_EQ(ShownInteger(65535, Meaning::Plain), "65535");
}

}  // namespace
}  // namespace qbbs
