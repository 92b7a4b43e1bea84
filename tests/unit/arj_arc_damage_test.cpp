// Boards packed by the real arj and arc, each bit of every header and of
// the archive's first and last bytes flipped in turn, and bits spread over
// the packed bytes: the board that export takes from a damaged archive is
// the true one, or none and a message naming the archive. ARJ checks every
// header by its CRC-32 and every member by its own; ARC checks only each
// member's bytes by its CRC-16, so a flip that leaves a member's name
// another name cannot be told from an archive written so, and is only
// counted.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "examples/generator/demo_board.h"
#include "qbbsconf/archive/archived_board.h"
#include "tests/support/arc_streams.h"
#include "tests/support/external_tool.h"

namespace qbbs {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

using Range = std::pair<std::size_t, std::size_t>;

// Where each header is, and the bytes of it that no check covers.
struct Headers {
  std::vector<Range> headers;
  std::vector<Range> unchecked;
};

std::size_t Little(const Bytes& bytes, std::size_t at, int size) {
  std::size_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
  return value;
}

// An ARJ archive's headers, each its mark, size, fields, CRC-32 and the
// size of 0 that ends its extended headers (arj on Unix writes none).
Headers ArjHeaders(const Bytes& arj) {
  Headers found;
  for (std::size_t at = 0, first = 1;; first = 0) {
    const std::size_t size = Little(arj, at + 2, 2);
    if (size == 0) {
      found.headers.emplace_back(at, at + 4);
      return found;
    }
    const std::size_t end = at + 4 + size + 4 + 2;
    found.headers.emplace_back(at, end);
    at = end + (first ? 0 : Little(arj, at + 4 + 12, 4));
  }
}

// An ARC archive's headers; their names are checked by nothing.
Headers ArcHeaders(const Bytes& arc) {
  Headers found;
  for (std::size_t at = 0;;) {
    const int method = arc[at + 1];
    const std::size_t size = method == 0 ? 2 : method == 1 ? 25 : 29;
    found.headers.emplace_back(at, at + size);
    if (method == 0) return found;
    found.unchecked.emplace_back(at + 2, at + 15);
    at += size + Little(arc, at + 15, 4);
  }
}

struct DamageCase {
  const char* name;
  const char* tool;  // that must be on the PATH
  std::string command;
  const char* archive;
  Headers (*headers)(const Bytes&);
};

void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

const std::vector<DamageCase>& DamageCases() {
  static const std::string arcFiles = " EVENTCFG.DAT FILECFG.DAT MSGCFG.DAT QUICKCFG.DAT README.TXT";
  static const std::vector<DamageCase> cases = {
      {"ArjStored", "arj", "arj a -y -r -m0 out.arj BBS", "out.arj", ArjHeaders},
      {"ArjMethod1", "arj", "arj a -y -r -m1 out.arj BBS", "out.arj", ArjHeaders},
      {"ArjMethod2", "arj", "arj a -y -r -m2 out.arj BBS", "out.arj", ArjHeaders},
      {"ArjMethod3", "arj", "arj a -y -r -m3 out.arj BBS", "out.arj", ArjHeaders},
      {"ArjFastest", "arj", "arj a -y -r -m4 out.arj BBS", "out.arj", ArjHeaders},
      {"ArcDefault", "arc", "cd BBS && arc a ../out.arc" + arcFiles, "out.arc", ArcHeaders},
      {"ArcStored", "arc", "cd BBS && arc as ../out.arc" + arcFiles, "out.arc", ArcHeaders},
      {"ArcSquashed", "arc", "cd BBS && arc aq ../out.arc" + arcFiles, "out.arc", ArcHeaders},
  };
  return cases;
}

Board DemoBoard() {
  return {build::DemoConfigFile(), build::DemoMsgAreaFile(), build::DemoFileAreaFile(), build::DemoEventFile()};
}

// Every bit of the headers and of the first and last 128 bytes, and 480
// bits spread over the rest.
std::vector<std::size_t> BitsToFlip(std::size_t size, const Headers& headers) {
  std::vector<std::size_t> bits;
  auto every = [&](std::size_t from, std::size_t to) {
    for (std::size_t bit = 8 * from; bit < 8 * std::min(to, size); ++bit) bits.push_back(bit);
  };
  every(0, 128);
  every(size - std::min<std::size_t>(size, 128), size);
  for (const Range& header : headers.headers) every(header.first, header.second);
  for (std::size_t i = 0; i < 480; ++i) bits.push_back(8 * (size * i / 480) + i % 8);
  std::sort(bits.begin(), bits.end());
  bits.erase(std::unique(bits.begin(), bits.end()), bits.end());
  return bits;
}

class EraArchiveDamage : public testing::TestWithParam<DamageCase> {};

TEST_P(EraArchiveDamage, AFlippedBitGivesTheTrueBoardOrOneMessageNamingTheArchive) {
  const DamageCase& c = GetParam();
  if (test::FindOnPath(c.tool).empty()) GTEST_SKIP() << "no " << c.tool << " on the PATH";
  const test::TemporaryFolder folder;
  fs::create_directories(folder.Path() / "BBS");
  for (const build::BoardFile& file : build::DemoBoardFiles()) folder.Write("BBS/" + file.name, file.bytes);
  const std::string note = "this archive's notes\r\n";
  folder.Write("BBS/README.TXT", Bytes(note.begin(), note.end()));
  ASSERT_TRUE(test::RunIn(folder.Path(), c.command, folder.Path() / "packer.log"));
  const Bytes whole = test::ReadAll(folder.Path() / c.archive);
  ASSERT_FALSE(whole.empty());
  const Headers headers = c.headers(whole);
  ASSERT_EQ(headers.headers.size(), build::DemoBoardFiles().size() + 2 + (c.headers == ArjHeaders ? 1 : 0))
      << "the main header, one for each file and the note, the end";

  const std::string path = (folder.Path() / ("damaged-" + std::string(c.archive))).string();
  test::WriteAll(path, whole);
  const FoundBoard intact = ReadArchivedBoard({path, std::nullopt});
  ASSERT_TRUE(intact.problems.empty()) << intact.problems[0];
  ASSERT_EQ(intact.board, DemoBoard());

  auto unchecked = [&](std::size_t byte) {
    return std::any_of(headers.unchecked.begin(), headers.unchecked.end(),
                       [&](const Range& range) { return byte >= range.first && byte < range.second; });
  };
  std::size_t tried = 0, caught = 0, unchanged = 0, wrong = 0, wrongUnchecked = 0;
  for (const std::size_t bit : BitsToFlip(whole.size(), headers)) {
    Bytes damaged = whole;
    damaged[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
    test::WriteAll(path, damaged);
    const FoundBoard found = ReadArchivedBoard({path, std::nullopt});
    ++tried;
    if (!found.problems.empty()) {
      ++caught;
      EXPECT_TRUE(found.problems[0].starts_with(path + ":")) << "bit " << bit << ": " << found.problems[0];
      continue;
    }
    if (found.board == DemoBoard()) {
      ++unchanged;
    } else if (unchecked(bit / 8)) {
      ++wrongUnchecked;
    } else {
      ++wrong;
      ADD_FAILURE() << c.name << ": bit " << bit << " (byte " << bit / 8 << " of " << whole.size()
                    << ") gives another board and no message";
    }
  }
  std::cout << c.name << ": " << whole.size() << " bytes, " << tried << " flips: " << caught << " caught, " << unchanged
            << " the true board, " << wrong << " another board, " << wrongUnchecked
            << " another board from a name the format keeps no check of\n";
  EXPECT_EQ(wrong, 0u);
  EXPECT_GT(caught, tried / 2);
}

INSTANTIATE_TEST_SUITE_P(Packers, EraArchiveDamage, testing::ValuesIn(DamageCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qbbs
