// Edge cases of the configuration report sections: an empty record, the
// extremes of each integer type, full and damaged texts, colours out of range.
#include <algorithm>

#include <gtest/gtest.h>

#include "tests/unit/config_report_fixture.h"

namespace qbbs::test {
namespace {

using build::ConfigFields;

long CountEndingIn(const std::vector<std::string>& lines, const std::string& end) {
  return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.ends_with(end); });
}

long CountOf(const std::vector<std::string>& lines, const std::string& line) {
  return std::count(lines.begin(), lines.end(), line);
}

class AllZeroRecord : public ::testing::Test {
 protected:
  ConfigRecord zero = Decoded(build::Bytes(ConfigRecordSize, 0));
};

TEST_F(AllZeroRecord, ModemShowsFiveZerosAndTenEmptyTexts) {
  std::vector<std::string> lines = SplitLines(SectionText(WriteModemSection, zero));
  ASSERT_EQ(lines.size(), 17u);
  for (std::size_t i = 1; i <= 5; ++i) EXPECT_TRUE(lines[i].ends_with(": 0")) << lines[i];
  for (std::size_t i = 6; i <= 15; ++i) {
    EXPECT_EQ(lines[i].size(), 34u) << lines[i];
    EXPECT_TRUE(lines[i].ends_with(": ")) << lines[i];
  }
  EXPECT_EQ(lines[16], "");
}

TEST_F(AllZeroRecord, MiscShowsNoBlackAndZero) {
  std::vector<std::string> lines = SplitLines(SectionText(WriteMiscSection, zero));
  ASSERT_EQ(lines.size(), 38u);
  EXPECT_EQ(CountEndingIn(lines, ": No "), 25);
  EXPECT_EQ(CountEndingIn(lines, ": Black "), 6);
  EXPECT_EQ(CountEndingIn(lines, ": 0"), 5);
}

TEST_F(AllZeroRecord, AddressesAreTenZeroLines) {
  std::vector<std::string> lines = SplitLines(SectionText(WriteAddressSection, zero));
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(CountOf(lines, "    Matrix Addresses             : 0:0/0.0"), 10);
}

TEST_F(AllZeroRecord, MemberFlagsAreTheEightStoredZeroBytes) {
  const std::string zeros(8, '\0');
  std::vector<std::string> lines = SplitLines(SectionText(WriteVerifierSection, zero));
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines[7], "   Members flags  - A flag       : " + zeros);
  EXPECT_EQ(lines[8], "                    B flag       : " + zeros);
  EXPECT_EQ(lines[9], "                    C flag       : " + zeros);
  EXPECT_EQ(lines[10], "                    D flag       : " + zeros);
}

TEST(ConfigSections, SixteenBitFieldsOfAllOnesShowTheirSignedness) {
  ConfigFields c;
  c.comPort = c.initTimes = c.answerWait = c.maxPages = c.pageBellLength = -1;
  c.minBaud = c.minGraphicsBaud = c.minTransferBaud = c.newUserCredit = -1;
  c.inactiveTimeout = c.logonTime = c.maxLogonTries = c.uploadCreditFactor = -1;
  c.foreground = c.background = -1;
  for (auto& address : c.matrix) address = {-1, -1, -1, -1};
  c.initDelay = c.modemDelay = c.verifierNewUserLevel = c.memberLevel = c.longDistance = 0xFFFF;
  c.newUserSecurity.level = c.minNewUserSecurity.level = c.sysopSecurity.level = 0xFFFF;
  c.screenBlankTime = 0xFF;
  std::vector<std::string> lines = SplitLines(ReportBody(c));
  const char* expected[] = {
      "   Com Port                     : -1",     "   Initialisation Delay         : 65535",
      "   Modem Delay                  : 65535",  "   Initialisation Times         : -1",
      "   Answer Wait                  : -1",     "   Maximum Number of Pages     : -1",
      "   Page Bell Length            : -1",      "   Miminum Baud Rate           : -1",
      "   Miminum Baud to use Graphic : -1",      "   Miminum Baud for Transfers  : -1",
      "   Default New User Security     : 65535", "   Miminum New User Security     : 65535",
      "   Default New User Credit       : -1",    "   Sysop Security Level          : 65535",
      "   Inactive Time out             : -1",    "   Logon on Time                 : -1",
      "   Foreground                    : -1",    "   Background                    : -1",
      "   Maximum Number of Logon Tries : -1",    "   Upload credit factor          : -1",
      "   Screen Blank Time             : 255",   "   New-user security             : 65535",
      "   Members Security              : 65535", "   Long Distance                 : 65535",
  };
  for (const char* line : expected) EXPECT_EQ(CountOf(lines, line), 1) << line;
  EXPECT_EQ(CountOf(lines, "    Matrix Addresses             : -1:-1/-1.-1"), 10);
}

TEST(ConfigSections, TimesShowTheSmallestInt32WithItsSign) {
  ConfigFields c;
  c.lowBaudStart = c.lowBaudEnd = c.downloadStart = c.downloadEnd = INT32_MIN;
  c.pagingStart = c.pagingEnd = c.longDistanceStart = c.longDistanceEnd = INT32_MIN;
  std::vector<std::string> lines = SplitLines(ReportBody(c));
  for (const char* label :
       {"   Low Buad Rate Start Time    : ", "   Low Buad Rate End Time      : ", "   Down Load Hours Start Time  : ",
        "   Down Load Hours End Time    : ", "   Paging Hours Start Time     : ", "   Paging Hours End Time       : ",
        "   Long Distance Start Time      : ", "   Long Distance End Time        : "}) {
    EXPECT_EQ(CountOf(lines, std::string(label) + "-2147483648"), 1) << label;
  }
}

TEST(ConfigSections, TextFilledToCapacityIsWrittenWhole) {
  const std::string seventy = std::string(35, 'A') + std::string(35, 'z');
  std::vector<std::string> lines = SplitLines(SectionText(WriteModemSection, Decoded({.modemInitString = seventy})));
  EXPECT_EQ(lines[6], "   Modem Initialisation String  : " + seventy);
  EXPECT_EQ(lines[6].size(), 104u);
}

TEST(ConfigSections, DamagedLengthByteIsCutAtTheCapacity) {
  const std::string seventy(70, 'I');
  build::Bytes bytes = build::ConfigRecordBytes({.modemInitString = seventy, .modemBusyString = "BUSY"});
  bytes[13] = 200;  // the init string's length byte
  std::vector<std::string> lines = SplitLines(SectionText(WriteModemSection, Decoded(bytes)));
  EXPECT_EQ(lines[6], "   Modem Initialisation String  : " + seventy);
  EXPECT_EQ(lines[7], "   Modem Busy String            : BUSY");
}

TEST(ConfigSections, MatrixAddressTenIsNeverShown) {
  ConfigFields c;
  c.matrix[10] = {2, 250, 10, 1};
  build::Bytes bytes = build::ConfigRecordBytes(c);
  for (std::size_t offset : {1353u, 1375u, 1397u, 1419u}) EXPECT_NE(bytes[offset], 0) << offset;
  std::vector<std::string> lines = SplitLines(SectionText(WriteAddressSection, Decoded(bytes)));
  EXPECT_EQ(lines.size(), 12u);
  EXPECT_EQ(CountOf(lines, "    Matrix Addresses             : 0:0/0.0"), 10);
}

TEST(ConfigSections, ColoursBeyondTheSixteenNamesShowTheirNumber) {
  struct Case {
    std::int16_t foreground, background;
    std::uint8_t entryField;
    const char *foregroundText, *backgroundText, *entryFieldText;
  };
  for (const Case& c : std::initializer_list<Case>{{0, 15, 1, "Black ", "White", "Blue"},
                                                   {16, 255, 16, "16", "255", "16"},
                                                   {256, -2, 255, "256", "-2", "255"},
                                                   {-32768, 32767, 0, "-32768", "32767", "Black "}}) {
    ConfigFields fields;
    fields.foreground = c.foreground;
    fields.background = c.background;
    fields.entryFieldColour = c.entryField;
    std::vector<std::string> lines = SplitLines(SectionText(WriteMiscSection, Decoded(fields)));
    EXPECT_EQ(lines[28], std::string("   Foreground                    : ") + c.foregroundText);
    EXPECT_EQ(lines[29], std::string("   Background                    : ") + c.backgroundText);
    EXPECT_EQ(lines[31], std::string("   Entry Field Color             : ") + c.entryFieldText);
  }
}

TEST(ConfigSections, MemberFlagsShowTheStoredCharactersUnread) {
  ConfigFields c;
  c.memberFlagsA = std::string("X\0X\xFF-\x01-X", 8);
  c.memberFlagsD = "XX";  // the other six bytes hold the filler
  c.filler = '?';
  std::vector<std::string> lines = SplitLines(SectionText(WriteVerifierSection, Decoded(c)));
  EXPECT_EQ(lines[7], "   Members flags  - A flag       : " + std::string("X\0X\xFF-\x01-X", 8));
  EXPECT_EQ(lines[10], "                    D flag       : XX??????");
}

}  // namespace
}  // namespace qbbs::test
