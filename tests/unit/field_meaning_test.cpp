// What each record's layout says its fields mean, field by field, against
// the record tables: which fields are Boolean bytes, codes (with their code
// tables), colours, day sets and flag sets, and that every other is plain.
#include "board/field_meaning.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "board/code_tables.h"
#include "board/config_record.h"
#include "board/event_record.h"
#include "board/file_area_record.h"
#include "board/msg_area_record.h"
#include "board/record_layout.h"

namespace qbbs {
namespace {

struct Listed {
  std::string name;
  Meaning meaning;
  friend bool operator==(const Listed&, const Listed&) = default;
};

void PrintTo(const Listed& listed, std::ostream* out) {
  static constexpr const char* Kinds[] = {"plain", "Boolean", "code", "days", "flags"};
  *out << listed.name << ": " << Kinds[static_cast<int>(listed.meaning.kind)];
  if (!listed.meaning.codeTexts.empty()) *out << " named " << listed.meaning.codeTexts.front() << "...";
}

// The fields of a layout with the meanings it gives them, in record order;
// a nested layout is one entry.
class MeaningList {
 public:
  template <class T>
  void Field(std::string_view name, const T&, const Meaning& meaning = Meaning::Plain) {
    listed_.push_back({std::string(name), meaning});
  }
  void Skip(std::size_t) {}
  const std::vector<Listed>& Fields() const { return listed_; }

 private:
  std::vector<Listed> listed_;
};

template <class Record>
std::vector<Listed> MeaningsOf() {
  Record record{};
  MeaningList list;
  Layout(list, record);
  return list.Fields();
}

Listed Plain(const char* name) { return {name, Meaning::Plain}; }
Listed Boolean(const char* name) { return {name, Meaning::Boolean}; }
Listed Colour(const char* name) { return {name, Meaning::Colour}; }

std::vector<Listed> Plain(std::initializer_list<const char*> names) {
  std::vector<Listed> listed;
  for (const char* name : names) listed.push_back(Plain(name));
  return listed;
}

std::vector<Listed> Boolean(std::initializer_list<const char*> names) {
  std::vector<Listed> listed;
  for (const char* name : names) listed.push_back(Boolean(name));
  return listed;
}

std::vector<Listed> Joined(std::initializer_list<std::vector<Listed>> parts) {
  std::vector<Listed> joined;
  for (const auto& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

TEST(FieldMeaning, TheSystemConfiguration) {
  const std::vector<Listed> expected = Joined({
      Plain({"comPort", "initDelay", "modemDelay", "initTimes", "answerWait", "modemInitString", "modemBusyString",
             "modemInitResponse", "modemBusyResponse", "connect300", "connect1200", "connect2400", "connect9600",
             "connect19200", "connect38400", "editorCommand", "menusPath", "textFilesPath", "netmailPath",
             "nodelistPath", "msgBasePath", "swapPath", "overlayPath", "loadingMessage", "selectionMessage",
             "noMailMessage", "defaultOrigin", "quoteString", "lowBaudStart", "lowBaudEnd", "downloadStart",
             "downloadEnd", "maxPages", "pageBellLength", "pagingStart", "pagingEnd", "minBaud", "minGraphicsBaud",
             "minTransferBaud", "matrixZone", "matrixNet", "matrixNode", "matrixPoint", "newUserSecurity",
             "minNewUserSecurity", "newUserCredit", "sysopSecurity", "sysopName", "systemName"}),
      Boolean({"shellFromTextfile", "swapOnAltJ", "swapForEditor", "autoLogonChar", "fastLogons", "useLastRead",
               "monochromeMode", "directWrite", "snowCheck", "netEchoExit", "oneWordNames", "checkMailAtLogon",
               "askHomePhone", "askDataPhone", "askBirthDay", "askSex", "xModem", "xModem1K", "yModem", "yModemG",
               "seaLink", "zModem", "inputFields", "graphicsAvailable", "forceUSPhone"}),
      Plain({"inactiveTimeout", "logonTime"}),
      {Colour("foreground"), Colour("background")},
      Plain({"maxLogonTries"}),
      {Colour("entryFieldColour"), Colour("borderColour"), Colour("windowColour"), Colour("statusBarColour")},
      Plain({"uploadCreditFactor", "screenBlankTime", "verifierInitString", "dialString", "dialSuffix"}),
      Boolean({"dupeChecking"}),
      // The members' flags are characters shown as stored, not flag sets.
      Plain({"verifierNewUserLevel", "memberLevel", "memberFlagsA", "memberFlagsB", "memberFlagsC", "memberFlagsD",
             "longDistance"}),
      Boolean({"longDistanceAllowed", "resumeAfterLocal", "resumeAfterLongDistance"}),
      Plain({"longDistanceStart", "longDistanceEnd", "extraSpace"}),
  });
  EXPECT_EQ(MeaningsOf<ConfigRecord>(), expected);
}

TEST(FieldMeaning, AMessageArea) {
  const std::vector<Listed> expected = {
      Plain("areaName"),
      {"mailType", CodeNamed(MailTypeTexts)},
      {"messageStatus", CodeNamed(MessageStatusTexts)},
      Boolean("combined"),
      {"aliases", CodeNamed(AliasPolicyTexts)},
      Plain("akaAddress"),
      Plain("originLine"),
      Boolean("allowDelete"),
      Plain("maxMessages"),
      Plain("daysKeepReceived"),
      Plain("daysKeepOld"),
      Plain("security"),
  };
  EXPECT_EQ(MeaningsOf<MsgAreaRecord>(), expected);
}

TEST(FieldMeaning, AFileArea) {
  const std::vector<Listed> expected = Joined({
      Plain({"areaName", "filePath", "listPath"}),
      Boolean({"allowUploads", "ignoreKFileRatio", "ignoreRatios"}),
      Plain({"downloadSecurity", "searchSecurity", "templateSecurity"}),
  });
  EXPECT_EQ(MeaningsOf<FileAreaRecord>(), expected);
}

TEST(FieldMeaning, AnEvent) {
  const std::vector<Listed> expected = {
      {"status", CodeNamed(EventStatusTexts)},
      Plain("time"),
      Plain("errorLevel"),
      {"days", Meaning::Days},
      Boolean("forced"),
  };
  EXPECT_EQ(MeaningsOf<EventRecord>(), expected);
}

TEST(FieldMeaning, TheSharedTypes) {
  const std::vector<Listed> block = {Plain("level"),
                                     {"flagsA", Meaning::Flags},
                                     {"flagsB", Meaning::Flags},
                                     {"flagsC", Meaning::Flags},
                                     {"flagsD", Meaning::Flags}};
  EXPECT_EQ(MeaningsOf<SecurityBlock>(), block);
  EXPECT_EQ(MeaningsOf<CountedString<40>>(), Plain({"length", "chars"}));
}

// Two code meanings are the same only with the same table.
TEST(FieldMeaning, ACodeIsKnownByItsTable) {
  EXPECT_EQ(CodeNamed(ColourNames), Meaning::Colour);
  EXPECT_NE(CodeNamed(MailTypeTexts), CodeNamed(MessageStatusTexts));
  EXPECT_NE(CodeNamed(EventStatusTexts), Meaning::Plain);
  EXPECT_NE(Meaning::Days, Meaning::Flags);
}

// A meaning given to a field that cannot hold it fails the compile of the
// layout: these are what LayoutMeasure checks.
static_assert(MeaningFits<std::uint8_t>(Meaning::Boolean));
static_assert(MeaningFits<std::int16_t>(Meaning::Colour));
static_assert(MeaningFits<std::array<std::int16_t, 11>>(Meaning::Colour));
static_assert(MeaningFits<std::uint8_t>(Meaning::Days));
static_assert(MeaningFits<std::uint8_t>(Meaning::Flags));
static_assert(MeaningFits<CountedString<3>>(Meaning::Plain));
static_assert(!MeaningFits<CountedString<3>>(Meaning::Boolean));
static_assert(!MeaningFits<SecurityBlock>(Meaning::Flags));
static_assert(!MeaningFits<std::uint16_t>(Meaning::Flags));
static_assert(!MeaningFits<std::int32_t>(Meaning::Days));
static_assert(!MeaningFits<std::array<char, 8>>(Meaning::Flags));
static_assert(!MeaningFits<std::uint8_t>(CodeNamed({})));

}  // namespace
}  // namespace qbbs
