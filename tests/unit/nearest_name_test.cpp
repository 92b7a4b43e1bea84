#include "qbbsconf/document/nearest_name.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace qbbs {
namespace {

TEST(NearestName, EditsCountInsertionsDeletionsChangesAndSwapsOfNeighbours) {
  struct Case {
    std::string_view from, to;
    std::size_t edits;
  };
  const Case cases[] = {
      {"", "", 0},
      {"", "abc", 3},
      {"abc", "", 3},
      {"force", "force", 0},
      {"frce", "force", 1},       // one put in
      {"forcee", "force", 1},     // one taken out
      {"comport", "comPort", 1},  // another case is a change
      {"verison", "version", 1},  // two neighbours swapped
      {"exprot", "export", 1},    // the same
      {"kitten", "sitting", 3},   // two changes and one put in
      {"ca", "abc", 3},           // a swapped pair is not edited again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " to " + std::string(c.to));
    EXPECT_EQ(EditDistance(c.from, c.to), c.edits);
    EXPECT_EQ(EditDistance(c.to, c.from), c.edits) << "either way";
  }
}

TEST(NearestName, TheNearestWithinTwoEditsIsMeant) {
  constexpr std::array<std::string_view, 5> known = {"export", "import", "check", "find", "schema"};
  struct Case {
    std::string_view given;
    std::optional<std::string_view> meant;
  };
  const Case cases[] = {
      {"exprot", "export"},
      {"imprt", "import"},
      {"chek", "check"},
      {"fnd", "find"},
      {"Schema", "schema"},
      {"shema", "schema"},
      // Known itself.
      {"check", std::nullopt},
      // Far from any.
      {"show", std::nullopt},
      {"xyz", std::nullopt},
      // Too short for the edits it needs: two of four, one of two.
      {"fi", std::nullopt},
      {"chck", "check"},
      {"cxxk", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(NearestName(c.given, known), c.meant);
  }
  // Of two as near, the first.
  constexpr std::array<std::string_view, 2> both = {"flagsA", "flagsB"};
  EXPECT_EQ(NearestName("flagsC", both), "flagsA");
  // A nearer one later is still taken.
  constexpr std::array<std::string_view, 2> nearer = {"forced", "force"};
  EXPECT_EQ(NearestName("forc", nearer), "force");
  // One letter of an option for another is no near miss.
  constexpr std::array<std::string_view, 3> options = {"-h", "--help", "--version"};
  EXPECT_EQ(NearestName("-x", options), std::nullopt);
}

TEST(NearestName, DidYouMeanNamesTheNearestOrNothing) {
  constexpr std::array<std::string_view, 2> known = {"--force", "--follow-links"};
  EXPECT_EQ(DidYouMean("--frce", known), "; did you mean --force?");
  EXPECT_EQ(DidYouMean("--quiet", known), "");
}

}  // namespace
}  // namespace qbbs
