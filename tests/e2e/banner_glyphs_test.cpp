// On a terminal whose locale shows UTF-8 the banner's block bytes appear as
// Unicode blocks; everything else keeps the code page 437 bytes as held.
#include <clocale>
#include <filesystem>

#include <gtest/gtest.h>

#include "examples/generator/event_file.h"
#include "tests/e2e/expected_banner.h"
#include "tests/e2e/program_test.h"
#include "tests/support/letter_case.h"
#include "tests/support/unicode_blocks.h"

namespace qbbs::test {
namespace {

namespace fs = std::filesystem;

// Runs evntdump under different locale settings and checks in which form its banner reaches the
// screen, a redirected file and the report. SetUp writes the two configuration files a normal run
// reads, and Banner gives the expected text in code page 437 bytes, which WithUnicodeBlocks
// converts for the one case where blocks are due. The last test swaps the event file for one that
// leads to a read error, to check text other than the banner.
const std::string ProgramTitle = "TABDUMP  -  FILES 2.75 OUTPUT CREATER";
const std::string Utf8Locale = "C.UTF-8";

class BannerGlyphsTest : public ProgramTest {
 protected:
  void SetUp() override {
    QBBS_SKIP_WITHOUT_TERMINAL();
    // Only a probe for whether the locale exists. The next call puts this process back to "C";
    // evntdump gets its locale through the environment that each run passes.
    if (!std::setlocale(LC_CTYPE, Utf8Locale.c_str())) GTEST_SKIP() << Utf8Locale << " is not installed";
    std::setlocale(LC_CTYPE, "C");
    Put(Work() / "QUICKCFG.DAT", build::Bytes(2084));
    Put(Work() / "EVENTCFG.DAT", build::EventFileBytes(std::vector<build::EventFields>(30)));
  }
  std::string Banner() const { return ScreenBannerText(ProgramTitle, 14, 3); }
};

TEST_F(BannerGlyphsTest, AUtf8TerminalShowsUnicodeBlocks) {
  // Each variable alone must be enough to select UTF-8.
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    SCOPED_TRACE(variable);
    // The inner parentheses make a std::string first; `variable + "="` would add two pointers and
    // not compile.
    RunResult run = Run("evntdump", {.output = Output::Terminal, .environment = {variable + ("=" + Utf8Locale)}});
    EXPECT_EQ(run.display, ClearScreen + WithUnicodeBlocks(Banner()) + "\r\n");
    // The report's own banner keeps its bytes.
    EXPECT_EQ(Report("275VORAR.OUT").substr(0, 2 + TitleLineText(12, ProgramTitle).size()),
              "\r\n" + TitleLineText(12, ProgramTitle));
    EXPECT_EQ(run.status, 0);
  }
}

TEST_F(BannerGlyphsTest, RedirectedOutputAndOtherLocalesKeepTheBytes) {
  struct Case {
    const char* what;
    Output output;
    std::vector<std::string> environment;
  };
  // In the last case LANG asks for UTF-8 but LC_ALL takes precedence, so the bytes must stay.
  const std::vector<Case> cases = {
      {"redirected, UTF-8", Output::File, {"LC_ALL=" + Utf8Locale}},
      {"terminal, C locale", Output::Terminal, {"LC_ALL=C"}},
      {"terminal, no locale set", Output::Terminal, {}},
      {"terminal, LANG UTF-8 overridden by LC_ALL=C", Output::Terminal, {"LANG=" + Utf8Locale, "LC_ALL=C"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunResult run = Run("evntdump", {.output = c.output, .environment = c.environment});
    if (c.output == Output::File) {
      EXPECT_EQ(run.output, Banner());
      // Redirection moves the banner alone: clearing the screen and the closing line break still
      // go to the terminal.
      EXPECT_EQ(run.display, ClearScreen + "\r\n");
    } else {
      EXPECT_EQ(run.display, ClearScreen + Banner() + "\r\n");
    }
    EXPECT_EQ(run.status, 0);
  }
}

TEST_F(BannerGlyphsTest, PathsOnAUtf8DisplayKeepTheirBytes) {
  // A board folder whose name holds the block bytes themselves; the
  // read-error line names it as held, upper-cased.
  const fs::path board = Board() / "\xDB\xB0";
  fs::create_directories(board);
  // The file from SetUp has to go, so that the event file in the board folder is the one read and
  // its path the one named.
  fs::remove(Work() / "EVENTCFG.DAT");
  Put(board / "EVENTCFG.DAT", build::Bytes(18));
  RunResult run = Run(
      "evntdump", {.quickbbs = board.string(), .output = Output::Terminal, .environment = {"LC_ALL=" + Utf8Locale}});
  const std::string path = Capitals(board.string() + "/EVENTCFG.DAT");
  // The terminal is a UTF-8 one, yet the block bytes in the path must not be converted: they are
  // part of a file name, not drawing.
  EXPECT_NE(run.display.find("\a        Error reading file - " + path + "\r\n"), std::string::npos);
  EXPECT_EQ(run.status, 1);
}

}  // namespace
}  // namespace qbbs::test
