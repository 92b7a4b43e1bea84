// Each record's layout against its record table: every field at its offset,
// under its name, with its stored type and what it means, in record order.
// The rows are written as the record tables give the fields; the layouts
// name them the same way with the first letter in lower case.
#include "board/field_meaning.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "board/config_record.h"
#include "board/event_record.h"
#include "board/file_area_record.h"
#include "board/msg_area_record.h"
#include "board/record_layout.h"

namespace qbbs {
namespace {

// One row of a record table. `type` is the stored type ("int16", "char[8]",
// "CountedString of 70", "SecurityBlock", "3 bytes" for bytes no field
// names), followed for an integer by what it means beyond a number
// ("Boolean", "code" and the names of the codes, "days", "flags").
struct Row {
  std::size_t offset;
  std::string field;  // "(none)" for bytes the layout skips
  std::string type;
  friend bool operator==(const Row&, const Row&) = default;
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.offset << " " << row.field << ": " << row.type; }

template <class T>
inline constexpr bool IsCountedString = false;
template <std::size_t N>
inline constexpr bool IsCountedString<CountedString<N>> = true;

template <class T>
std::string IntegerType() {
  if constexpr (std::is_same_v<T, std::uint8_t>) return "uint8";
  if constexpr (std::is_same_v<T, std::int16_t>) return "int16";
  if constexpr (std::is_same_v<T, std::uint16_t>) return "uint16";
  if constexpr (std::is_same_v<T, std::int32_t>) return "int32";
  if constexpr (std::is_same_v<T, char>) return "char";
  return "integer of " + std::to_string(sizeof(T)) + " bytes";
}

std::string MeaningWords(const Meaning& meaning) {
  switch (meaning.kind) {
    case Meaning::Kind::Plain:
      return "";
    case Meaning::Kind::Boolean:
      return " Boolean";
    case Meaning::Kind::Code: {
      std::string words = " code";
      for (std::size_t code = 0; code < meaning.codeNames.size(); ++code) {
        words += (code == 0 ? " " : ", ") + std::string(meaning.codeNames[code]);
      }
      return words;
    }
    case Meaning::Kind::Days:
      return " days";
    case Meaning::Kind::Flags:
      return " flags";
  }
  return " (unknown meaning)";
}

// The type as the record tables write it: characters as char[8], other
// lists of integers by their index range, as int16[0..10].
template <class T>
std::string TypeOf(const Meaning& meaning) {
  std::string type;
  if constexpr (std::is_same_v<T, SecurityBlock>) {
    type = "SecurityBlock";
  } else if constexpr (IsCountedString<T>) {
    type = "CountedString of " + std::to_string(std::tuple_size_v<decltype(T::chars)>);
  } else if constexpr (IsStdArray<T>) {
    using Element = typename T::value_type;
    const std::size_t count = std::tuple_size_v<T>;
    if constexpr (std::is_same_v<Element, std::uint8_t>) {
      type = std::to_string(count) + " bytes";
    } else if constexpr (std::is_same_v<Element, char>) {
      type = "char[" + std::to_string(count) + "]";
    } else {
      type = IntegerType<Element>() + "[0.." + std::to_string(count - 1) + "]";
    }
  } else {
    type = IntegerType<T>();
  }
  return type + MeaningWords(meaning);
}

template <class T>
constexpr bool ListOfBlocksOf() {
  if constexpr (IsStdArray<T>) return HasLayout<typename T::value_type>;
  return false;
}
template <class T>
inline constexpr bool ListOfBlocks = ListOfBlocksOf<T>();

// Lists a layout's fields as rows. A list of blocks is one row per block,
// numbered from 1, as the record tables name them.
class RowList {
 public:
  template <class T>
  void Field(std::string_view name, const T& value, const Meaning& meaning = Meaning::Plain) {
    std::string field(name);
    field[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(field[0])));
    if constexpr (ListOfBlocks<T>) {
      for (std::size_t i = 0; i < value.size(); ++i) {
        rows_.push_back({offset_, field + std::to_string(i + 1), TypeOf<typename T::value_type>(meaning)});
        offset_ += StoredSize<typename T::value_type>;
      }
    } else {
      rows_.push_back({offset_, field, TypeOf<T>(meaning)});
      offset_ += StoredSize<T>;
    }
  }
  void Skip(std::size_t count) {
    rows_.push_back({offset_, "(none)", std::to_string(count) + " bytes"});
    offset_ += count;
  }
  const std::vector<Row>& Rows() const { return rows_; }

 private:
  std::vector<Row> rows_;
  std::size_t offset_ = 0;
};

template <class Record>
void ExpectTable(const std::vector<Row>& table) {
  Record record{};
  RowList list;
  Layout(list, record);
  const std::vector<Row>& rows = list.Rows();
  for (std::size_t i = 0; i < std::max(rows.size(), table.size()); ++i) {
    SCOPED_TRACE("row " + std::to_string(i + 1));
    if (i >= rows.size()) {
      ADD_FAILURE() << "the layout lists no field for " << ::testing::PrintToString(table[i]);
    } else if (i >= table.size()) {
      ADD_FAILURE() << "the layout lists a field more: " << ::testing::PrintToString(rows[i]);
    } else {
      EXPECT_EQ(rows[i], table[i]);
    }
  }
}

const std::string Colour =
    " code Black, Blue, Green, Cyan, Red, Magenta, Brown, Light grey, Dark grey, Light blue, Light green, "
    "Light cyan, Light red, Light magenta, Yellow, White";

TEST(RecordTable, TheSystemConfiguration) {
  ExpectTable<ConfigRecord>({
      {0, "(none)", "3 bytes"},
      {3, "ComPort", "int16"},
      {5, "InitDelay", "uint16"},
      {7, "ModemDelay", "uint16"},
      {9, "InitTimes", "int16"},
      {11, "AnswerWait", "int16"},
      {13, "ModemInitString", "CountedString of 70"},
      {84, "ModemBusyString", "CountedString of 70"},
      {155, "ModemInitResponse", "CountedString of 40"},
      {196, "ModemBusyResponse", "CountedString of 40"},
      {237, "Connect300", "CountedString of 40"},
      {278, "Connect1200", "CountedString of 40"},
      {319, "Connect2400", "CountedString of 40"},
      {360, "Connect9600", "CountedString of 40"},
      {401, "Connect19200", "CountedString of 40"},
      {442, "Connect38400", "CountedString of 40"},
      {483, "EditorCommand", "CountedString of 70"},
      {554, "MenusPath", "CountedString of 66"},
      {621, "TextFilesPath", "CountedString of 66"},
      {688, "NetmailPath", "CountedString of 66"},
      {755, "NodelistPath", "CountedString of 66"},
      {822, "MsgBasePath", "CountedString of 66"},
      {889, "SwapPath", "CountedString of 66"},
      {956, "OverlayPath", "CountedString of 66"},
      {1023, "LoadingMessage", "CountedString of 70"},
      {1094, "SelectionMessage", "CountedString of 70"},
      {1165, "NoMailMessage", "CountedString of 70"},
      {1236, "DefaultOrigin", "CountedString of 58"},
      {1295, "QuoteString", "CountedString of 3"},
      {1299, "LowBaudStart", "int32"},
      {1303, "LowBaudEnd", "int32"},
      {1307, "DownloadStart", "int32"},
      {1311, "DownloadEnd", "int32"},
      {1315, "MaxPages", "int16"},
      {1317, "PageBellLength", "int16"},
      {1319, "PagingStart", "int32"},
      {1323, "PagingEnd", "int32"},
      {1327, "MinBaud", "int16"},
      {1329, "MinGraphicsBaud", "int16"},
      {1331, "MinTransferBaud", "int16"},
      {1333, "MatrixZone", "int16[0..10]"},
      {1355, "MatrixNet", "int16[0..10]"},
      {1377, "MatrixNode", "int16[0..10]"},
      {1399, "MatrixPoint", "int16[0..10]"},
      {1421, "(none)", "2 bytes"},
      {1423, "NewUserSecurity", "SecurityBlock"},
      {1429, "MinNewUserSecurity", "SecurityBlock"},
      {1435, "NewUserCredit", "int16"},
      {1437, "SysopSecurity", "SecurityBlock"},
      {1443, "SysopName", "CountedString of 35"},
      {1479, "SystemName", "CountedString of 40"},
      {1520, "(none)", "4 bytes"},
      {1524, "ShellFromTextfile", "uint8 Boolean"},
      {1525, "SwapOnAltJ", "uint8 Boolean"},
      {1526, "SwapForEditor", "uint8 Boolean"},
      {1527, "AutoLogonChar", "uint8 Boolean"},
      {1528, "FastLogons", "uint8 Boolean"},
      {1529, "UseLastRead", "uint8 Boolean"},
      {1530, "MonochromeMode", "uint8 Boolean"},
      {1531, "DirectWrite", "uint8 Boolean"},
      {1532, "SnowCheck", "uint8 Boolean"},
      {1533, "NetEchoExit", "uint8 Boolean"},
      {1534, "OneWordNames", "uint8 Boolean"},
      {1535, "CheckMailAtLogon", "uint8 Boolean"},
      {1536, "AskHomePhone", "uint8 Boolean"},
      {1537, "AskDataPhone", "uint8 Boolean"},
      {1538, "AskBirthDay", "uint8 Boolean"},
      {1539, "AskSex", "uint8 Boolean"},
      {1540, "XModem", "uint8 Boolean"},
      {1541, "XModem1K", "uint8 Boolean"},
      {1542, "YModem", "uint8 Boolean"},
      {1543, "YModemG", "uint8 Boolean"},
      {1544, "SeaLink", "uint8 Boolean"},
      {1545, "ZModem", "uint8 Boolean"},
      {1546, "InputFields", "uint8 Boolean"},
      {1547, "GraphicsAvailable", "uint8 Boolean"},
      {1548, "ForceUSPhone", "uint8 Boolean"},
      {1549, "InactiveTimeout", "int16"},
      {1551, "LogonTime", "int16"},
      {1553, "Foreground", "int16" + Colour},
      {1555, "Background", "int16" + Colour},
      {1557, "MaxLogonTries", "int16"},
      {1559, "EntryFieldColour", "uint8" + Colour},
      {1560, "BorderColour", "uint8" + Colour},
      {1561, "WindowColour", "uint8" + Colour},
      {1562, "StatusBarColour", "uint8" + Colour},
      {1563, "UploadCreditFactor", "int16"},
      {1565, "ScreenBlankTime", "uint8"},
      {1566, "VerifierInitString", "CountedString of 35"},
      {1602, "DialString", "CountedString of 15"},
      {1618, "DialSuffix", "CountedString of 15"},
      {1634, "DupeChecking", "uint8 Boolean"},
      {1635, "VerifierNewUserLevel", "uint16"},
      {1637, "MemberLevel", "uint16"},
      // Characters shown as stored, one per flag: no flag sets.
      {1639, "MemberFlagsA", "char[8]"},
      {1647, "MemberFlagsB", "char[8]"},
      {1655, "MemberFlagsC", "char[8]"},
      {1663, "MemberFlagsD", "char[8]"},
      {1671, "LongDistance", "uint16"},
      {1673, "LongDistanceAllowed", "uint8 Boolean"},
      {1674, "ResumeAfterLocal", "uint8 Boolean"},
      {1675, "ResumeAfterLongDistance", "uint8 Boolean"},
      {1676, "LongDistanceStart", "int32"},
      {1680, "LongDistanceEnd", "int32"},
      {1684, "ExtraSpace", "400 bytes"},
  });
}

TEST(RecordTable, AMessageArea) {
  ExpectTable<MsgAreaRecord>({
      {0, "AreaName", "CountedString of 40"},
      {41, "MailType", "uint8 code Standard, NetMail, EMail, EchoMail"},
      {42, "MessageStatus", "uint8 code Both, Private, Public, Ronly"},
      {43, "Combined", "uint8 Boolean"},
      {44, "Aliases", "uint8 code No, Maybe, Yes"},
      {45, "AkaAddress", "uint8"},
      {46, "OriginLine", "CountedString of 58"},
      {105, "AllowDelete", "uint8 Boolean"},
      {106, "MaxMessages", "uint16"},
      {108, "DaysKeepReceived", "uint16"},
      {110, "DaysKeepOld", "uint16"},
      {112, "Security1", "SecurityBlock"},
      {118, "Security2", "SecurityBlock"},
      {124, "Security3", "SecurityBlock"},
      {130, "Security4", "SecurityBlock"},
      {136, "(none)", "12 bytes"},  // Balance, not interpreted
  });
}

TEST(RecordTable, AFileArea) {
  ExpectTable<FileAreaRecord>({
      {0, "AreaName", "CountedString of 66"},
      {67, "FilePath", "CountedString of 66"},
      {134, "ListPath", "CountedString of 66"},
      {201, "AllowUploads", "uint8 Boolean"},
      {202, "IgnoreKFileRatio", "uint8 Boolean"},
      {203, "IgnoreRatios", "uint8 Boolean"},
      {204, "DownloadSecurity", "SecurityBlock"},
      // The file search and file template security that the area report
      // shows, placed in the first 12 of the 24 bytes left without a meaning.
      {210, "SearchSecurity", "SecurityBlock"},
      {216, "TemplateSecurity", "SecurityBlock"},
      {222, "(none)", "12 bytes"},
  });
}

TEST(RecordTable, AnEvent) {
  ExpectTable<EventRecord>({
      {0, "Status", "uint8 code Deleted, Enabled, Disabled"},
      {1, "Time", "int32"},
      {5, "ErrorLevel", "uint8"},
      {6, "Days", "uint8 days"},
      {7, "Forced", "uint8 Boolean"},
      {8, "(none)", "11 bytes"},
  });
}

TEST(RecordTable, TheSharedTypes) {
  ExpectTable<SecurityBlock>({
      {0, "Level", "uint16"},
      {2, "FlagsA", "uint8 flags"},
      {3, "FlagsB", "uint8 flags"},
      {4, "FlagsC", "uint8 flags"},
      {5, "FlagsD", "uint8 flags"},
  });
  ExpectTable<CountedString<40>>({
      {0, "Length", "uint8"},
      {1, "Chars", "char[40]"},
  });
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
static_assert(!MeaningFits<char>(Meaning::Boolean));
static_assert(!MeaningFits<std::array<char, 8>>(Meaning::Flags));
static_assert(!MeaningFits<std::array<std::uint8_t, 400>>(Meaning::Boolean));
static_assert(!MeaningFits<std::uint8_t>(CodeNamed({})));

}  // namespace
}  // namespace qbbs
