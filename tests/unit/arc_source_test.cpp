// ARC archives through their member source: boards packed by the real arc
// give every member as nomarch extracts it, the methods not read are named,
// damage is a failure of the archive or of a member, and a file that only
// starts with ARC's mark is no ARC archive. The limits of a source that
// holds its archive whole are tried here too, on archives built from
// field values.
#include "qbbsconf/archive/arc_source.h"

#include <algorithm>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "examples/generator/demo_board.h"
#include "qbbsconf/archive/listed_source.h"
#include "qbbsconf/archive/methods/arc_crc16.h"
#include "tests/support/arc_streams.h"
#include "tests/support/member_reading.h"

namespace qbbs {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

Bytes Of(const std::string& text) { return {text.begin(), text.end()}; }

test::ReadArchive ReadArc(const ArchiveInput& input, std::size_t room = 1000) {
  std::string failure;
  const std::unique_ptr<MemberSource> source = OpenArcSource(input, failure);
  if (!source) return {{}, "not opened: " + failure};
  return test::ReadEveryMember(*source, room);
}

test::ReadArchive ReadArcBytes(const Bytes& archive, std::size_t room = 1000) { return ReadArc({-1, archive}, room); }

test::ReadArchive ReadArcFile(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return {{}, "cannot open " + path.string()};
  (void)::lseek(fd, 5, SEEK_SET);
  test::ReadArchive read = ReadArc({fd, {}});
  ::close(fd);
  return read;
}

// The demo board's files, a note and files that make arc choose each of
// its methods: packed runs, squeezing, its LZW, storing.
std::vector<build::BoardFile> ArchivedFiles() {
  std::vector<build::BoardFile> files = build::DemoBoardFiles();
  files.push_back({"README.TXT", Of("The board's files, as the sysop left them.\r\n")});
  files.push_back({"RUNS.BIN", test::ByteRuns(1, 20)});
  files.push_back({"HEX.TXT", test::FewSymbols(2, 2000, "0123456789abcdef")});
  files.push_back({"RANDOM.BIN", test::RandomBytes(3, 20000)});
  files.push_back({"EMPTY.TXT", {}});
  return files;
}

struct ArchiverCase {
  const char* command;
  std::set<int> methods;  // those arc chooses
};

void PrintTo(const ArchiverCase& c, std::ostream* out) { *out << "arc " << c.command; }

class ArcSourceByTheArchiver : public testing::TestWithParam<ArchiverCase> {};

TEST_P(ArcSourceByTheArchiver, EveryMemberIsWhatNomarchExtracts) {
  if (test::ToolOnPath("arc").empty()) GTEST_SKIP() << "no arc on the PATH";
  const bool nomarch = !test::ToolOnPath("nomarch").empty();
  const test::ScratchFolder folder;
  std::string names;
  for (const build::BoardFile& file : ArchivedFiles()) {
    test::WriteAll(folder.Path() / file.name, file.bytes);
    names += " " + file.name;
  }
  ASSERT_TRUE(test::RunIn(folder.Path(), std::string("arc ") + GetParam().command + " board.arc" + names,
                          folder.Path() / "arc.log"));
  const test::ReadArchive read = ReadArcFile(folder.Path() / "board.arc");
  ASSERT_EQ(read.failure, "");
  ASSERT_EQ(read.members.size(), ArchivedFiles().size());
  for (const test::ReadMember& member : read.members) {
    SCOPED_TRACE(member.header.path);
    EXPECT_EQ(member.error, "");
    EXPECT_EQ(member.header.kind, MemberKind::Regular);
    EXPECT_EQ(member.header.notRead, "");
    EXPECT_EQ(member.header.size, member.bytes.size());
    EXPECT_EQ(member.bytes, test::ReadAll(folder.Path() / member.header.path));
    if (nomarch) {
      ASSERT_TRUE(test::RunIn(folder.Path(), "nomarch -pU board.arc " + member.header.path, folder.Path() / "out"));
      EXPECT_EQ(member.bytes, test::ReadAll(folder.Path() / "out"));
    }
  }
  const Bytes archive = test::ReadAll(folder.Path() / "board.arc");
  std::set<int> methods;
  for (std::size_t at = 0; archive[at + 1] != 0;) {
    methods.insert(archive[at + 1]);
    at += 29 + (archive[at + 15] | archive[at + 16] << 8 | archive[at + 17] << 16);
  }
  EXPECT_EQ(methods, GetParam().methods);
  EXPECT_TRUE(HasArcSignature(archive));
}

INSTANTIATE_TEST_SUITE_P(Methods, ArcSourceByTheArchiver,
                         testing::Values(ArchiverCase{"a", {2, 3, 4, 8}}, ArchiverCase{"as", {2}},
                                         ArchiverCase{"aq", {2, 3, 4, 9}}),
                         [](const testing::TestParamInfo<ArchiverCase>& info) {
                           return std::string(info.param.command) == "a"    ? std::string("Default")
                                  : std::string(info.param.command) == "as" ? std::string("Stored")
                                                                            : std::string("Squashed");
                         });

TEST(ArcSource, MethodsNotReadAreNamed) {
  const Bytes data = Of("the area records");
  const Bytes archive = test::ArcArchive({
      {10, "MSGCFG.DAT", data, static_cast<std::uint32_t>(data.size()), ArcCrc16(data)},
      {11, "FILECFG.DAT", data, static_cast<std::uint32_t>(data.size()), ArcCrc16(data)},
      {40, "EVENTCFG.DAT", data, static_cast<std::uint32_t>(data.size()), ArcCrc16(data)},
      test::PackedEntry(3, "QUICKCFG.DAT", data),
  });
  const test::ReadArchive read = ReadArcBytes(archive);
  ASSERT_EQ(read.failure, "");
  ASSERT_EQ(read.members.size(), 4u);
  const std::string notRead[] = {"crushed (method 10), not read", "distilled (method 11), not read",
                                 "method 40, not read", ""};
  for (std::size_t i = 0; i < 4; ++i) {
    const test::ReadMember& member = read.members[i];
    SCOPED_TRACE(member.header.path);
    EXPECT_EQ(member.header.notRead, notRead[i]);
    EXPECT_EQ(member.error, notRead[i].empty() ? "" : member.header.path + ": " + notRead[i]);
    EXPECT_EQ(member.bytes, notRead[i].empty() ? data : Bytes{});
  }
}

TEST(ArcSource, DamageIsAFailureOfTheArchiveOrOfTheMember) {
  const Bytes data = test::TextLines(200);
  // The second member's name fills all but the last of its 13 bytes.
  const Bytes whole =
      test::ArcArchive({test::PackedEntry(6, "MSGCFG.DAT", data), test::PackedEntry(2, "ONE.TXT.DATA", {'1'})});
  const std::size_t second = 29 + (whole[15] | whole[16] << 8);
  const struct {
    const char* label;
    std::size_t flip;  // the byte changed by `by`
    std::uint8_t by;
    std::size_t cut;  // bytes left
    std::string failure;
    std::string firstError;
  } cases[] = {
      // The method 0 of the end marker: the members after it must not be lost.
      {"SecondMethodZero", second + 1, 2, whole.size(),
       "damaged ARC archive: an end marker before a header's fields at offset " + std::to_string(second), ""},
      {"SecondMark", second, 0x01, whole.size(),
       "damaged ARC archive: no header mark (0x1A) at offset " + std::to_string(second), ""},
      {"NameWithoutEnd", second + 2 + 12, 'X', whole.size(),
       "damaged ARC archive: a header's name is no ARC name at offset " + std::to_string(second), ""},
      {"NameWithAControlByte", second + 2, 'O' ^ '\n', whole.size(),
       "damaged ARC archive: a header's name is no ARC name at offset " + std::to_string(second), ""},
      {"PackedSizePastTheEnd", second + 17, 0x01, whole.size(),
       "damaged ARC archive: packed bytes that pass the end of the archive at offset " + std::to_string(second), ""},
      {"NoEndMarker", whole.size(), 0, whole.size() - 2,
       "damaged ARC archive: the archive ends without its end marker at offset " + std::to_string(whole.size() - 2),
       ""},
      {"PackedByte", 29 + 40, 0x10, whole.size(), "", "MSGCFG.DAT: "},
      {"Crc", 23, 0x01, whole.size(), "", "MSGCFG.DAT: the CRC-16 does not match"},
      {"SizeLarger", 26, 0x01, whole.size(), "", "MSGCFG.DAT: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Bytes archive(whole.begin(), whole.begin() + static_cast<long>(c.cut));
    if (c.flip < archive.size()) archive[c.flip] ^= c.by;
    const test::ReadArchive read = ReadArcBytes(archive);
    EXPECT_EQ(read.failure, c.failure);
    if (!c.failure.empty()) {
      EXPECT_TRUE(read.members.empty());
      continue;
    }
    ASSERT_EQ(read.members.size(), 2u);
    EXPECT_TRUE(read.members[0].error.starts_with(c.firstError)) << read.members[0].error;
    EXPECT_NE(read.members[0].error, "");
    // A member is decoded as far as it is read: of one whose check fails,
    // no more than its first look is given, which no check covers.
    EXPECT_LE(read.members[0].bytes.size(), FirstLookSize);
    EXPECT_LT(read.members[0].bytes.size(), data.size());
    EXPECT_EQ(read.members[1].error, "");
    EXPECT_EQ(read.members[1].bytes, Bytes{'1'});
  }
}

// Every bit of an archive that arc made of a board: each flip gives the
// same members or a failure, but for a name that stays a name (ARC keeps
// no check of its headers): those are only counted.
TEST(ArcSource, NoFlippedBitGivesOtherBytes) {
  if (test::ToolOnPath("arc").empty()) GTEST_SKIP() << "no arc on the PATH";
  std::size_t tried = 0, caught = 0, same = 0, renamed = 0, other = 0;
  for (const char* command : {"a", "as", "aq"}) {
    SCOPED_TRACE(command);
    const test::ScratchFolder folder;
    std::string names;
    for (const build::BoardFile& file : build::DemoBoardFiles()) {
      test::WriteAll(folder.Path() / file.name, file.bytes);
      names += " " + file.name;
    }
    ASSERT_TRUE(
        test::RunIn(folder.Path(), std::string("arc ") + command + " board.arc" + names, folder.Path() / "arc.log"));
    const Bytes whole = test::ReadAll(folder.Path() / "board.arc");
    const test::ReadArchive intact = ReadArcBytes(whole);
    ASSERT_EQ(intact.failure, "");
    ASSERT_EQ(intact.members.size(), 4u);
    // Every bit of a small archive; of a larger one, every bit of its
    // headers and bits spread over its packed bytes.
    std::vector<std::size_t> bits;
    const auto every = [&](std::size_t from, std::size_t to) {
      for (std::size_t bit = 8 * from; bit < 8 * to; ++bit) bits.push_back(bit);
    };
    if (whole.size() <= 4096) {
      every(0, whole.size());
    } else {
      for (std::size_t at = 0;;) {
        const std::size_t header = whole[at + 1] == 0 ? 2 : whole[at + 1] == 1 ? 25 : 29;
        every(at, at + header);
        if (whole[at + 1] == 0) break;
        at += header + (whole[at + 15] | whole[at + 16] << 8 | whole[at + 17] << 16);
      }
      for (std::size_t i = 0; i < 3000; ++i) bits.push_back(8 * whole.size() * i / 3000);
    }
    for (const std::size_t bit : bits) {
      Bytes damaged = whole;
      damaged[bit / 8] ^= static_cast<std::uint8_t>(1u << bit % 8);
      const test::ReadArchive read = ReadArcBytes(damaged);
      ++tried;
      if (!read.failure.empty() ||
          std::any_of(read.members.begin(), read.members.end(), [](const auto& m) { return !m.error.empty(); })) {
        ++caught;
        continue;
      }
      bool sameBytes = read.members.size() == intact.members.size(), sameNames = sameBytes;
      for (std::size_t i = 0; sameBytes && i < read.members.size(); ++i) {
        sameBytes = read.members[i].bytes == intact.members[i].bytes;
        sameNames = sameNames && read.members[i].header.path == intact.members[i].header.path;
      }
      if (sameBytes && sameNames) {
        ++same;
      } else if (sameBytes) {
        ++renamed;
      } else {
        ++other;
        ADD_FAILURE() << "arc " << command << ": bit " << bit << " of " << 8 * whole.size() << " gives other bytes";
      }
    }
  }
  std::cout << "ARC member source: " << tried << " flips: " << caught << " caught, " << same << " the same members, "
            << renamed << " a member renamed, " << other << " other bytes\n";
  EXPECT_EQ(other, 0u);
  EXPECT_GT(caught, tried / 2);
}

Bytes WithByte(Bytes bytes, std::size_t at, std::uint8_t value) {
  bytes[at] = value;
  return bytes;
}

TEST(ArcSignature, IsAWholeFirstHeader) {
  const Bytes data = Of("records");
  const test::ArcEntry stored = test::PackedEntry(2, "MSGCFG.DAT", data);
  const Bytes archive = test::ArcArchive({stored});
  const Bytes old = test::ArcArchive({test::PackedEntry(1, "MSGCFG.DAT", data)});
  Bytes thirteen = archive;
  for (std::size_t at = 2; at < 15; ++at) thirteen[at] = 'A';
  test::ArcEntry huge = stored;
  huge.packed.assign(40, 0);
  Bytes pastTheLimit = test::ArcArchive({huge});
  pastTheLimit[17] = 0x00;
  pastTheLimit[18] = 0x04;  // 64 MiB of packed bytes after the header
  const struct {
    const char* label;
    Bytes head;
    bool signature;
  } cases[] = {
      {"Stored", archive, true},
      {"OldHeaderOfMethod1", old, true},
      {"Distilled", WithByte(archive, 1, 11), true},
      {"CutAfterTheFirstMember", Bytes(archive.begin(), archive.end() - 2), true},
      {"CutInThePackedBytes", Bytes(archive.begin(), archive.begin() + 31), true},
      {"CutInTheHeader", Bytes(archive.begin(), archive.begin() + 28), false},
      {"OldHeaderCut", Bytes(old.begin(), old.begin() + 24), false},
      {"EmptyArchive", {0x1A, 0}, false},
      {"Method12", WithByte(archive, 1, 12), false},
      {"NameWithoutEnd", thirteen, false},
      {"EmptyName", WithByte(archive, 2, 0), false},
      {"NameWithAControlByte", WithByte(archive, 4, '\n'), false},
      {"NameWithDelete", WithByte(archive, 4, 0x7F), false},
      {"NameInCodePage437", WithByte(archive, 4, 0x8E), true},
      {"NoMarkAfterThePackedBytes", WithByte(archive, archive.size() - 2, 0x1B), true},
      {"StoredSizesDiffer", WithByte(archive, 25, 8), false},
      {"PackedSizesDiffer", WithByte(WithByte(archive, 1, 8), 25, 8), true},
      {"PackedBytesPastTheLimit", pastTheLimit, false},
      {"OtherMark", WithByte(archive, 0, 0x1B), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HasArcSignature(c.head), c.signature) << c.label;
  }
}

TEST(ArcSignature, RandomBytesAfterTheMarkAreNoSignature) {
  std::size_t taken = 0;
  for (std::uint32_t seed = 0; seed < 2000; ++seed) {
    Bytes head = test::RandomBytes(seed, 4096);
    head[0] = 0x1A;
    taken += HasArcSignature(head);
  }
  EXPECT_LE(taken, 1u);
}

// A stored member, then the end marker, then zero bytes up to `size`,
// which ARC passes over as the padding of the transfers of its day.
Bytes PaddedArchive(std::size_t size) {
  Bytes archive = test::ArcArchive({test::PackedEntry(2, "MSGCFG.DAT", Of("records"))});
  archive.resize(size, 0);
  return archive;
}

TEST(ListedSource, AnArchiveFileIsReadWholeUpToTheLimit) {
  const test::ScratchFolder folder;
  const struct {
    std::size_t size;
    std::string failure;
  } cases[] = {
      {MaxWholeArchiveSize, ""},
      {MaxWholeArchiveSize + 1, "not opened: an ARC archive larger than 64 MiB, the most that is read of one"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    test::WriteAll(folder.Path() / "big.arc", PaddedArchive(c.size));
    const test::ReadArchive read = ReadArcFile(folder.Path() / "big.arc");
    EXPECT_EQ(read.failure, c.failure);
    if (c.failure.empty()) {
      ASSERT_EQ(read.members.size(), 1u);
      EXPECT_EQ(read.members[0].bytes, Of("records"));
    }
  }
}

// Runs of 'A' packed by method 3: a byte and then `runs` times 0x90 0xFF,
// each repeating it to 255 in a row.
Bytes PackedRuns(std::size_t runs) {
  Bytes packed{'A'};
  for (std::size_t i = 0; i < runs; ++i) {
    packed.push_back(0x90);
    packed.push_back(0xFF);
  }
  return packed;
}

// Its head is looked at; its whole is not decoded.
TEST(ListedSource, AMemberDeclaringMoreThanAnArchiveMayGiveIsNotDecodedWhole) {
  const std::uint32_t over = (std::uint32_t{256} << 20) + 1;
  const Bytes archive = test::ArcArchive({{3, "MSGCFG.DAT", PackedRuns(HeadSize / 254 + 1), over, 0}});
  const test::ReadArchive read = ReadArcBytes(archive);
  ASSERT_EQ(read.members.size(), 1u);
  EXPECT_EQ(read.members[0].error, "MSGCFG.DAT: more than 256 MiB inflated, the limit for one archive");
  EXPECT_EQ(read.members[0].bytes.size(), HeadSize);
}

// Nine members of 30 MiB each, read whole: the ninth would pass the 256 MiB
// that one archive may decode in all.
TEST(ListedSource, TheBytesItsMembersDecodeAddUpAgainstTheLimit) {
  constexpr std::size_t runs = (std::size_t{30} << 20) / 254;
  const Bytes data(1 + runs * 254, 'A');
  std::vector<test::ArcEntry> entries;
  for (int i = 1; i <= 9; ++i) {
    entries.push_back({3, "PART" + std::to_string(i) + ".BIN", PackedRuns(runs),
                       static_cast<std::uint32_t>(data.size()), ArcCrc16(data)});
  }
  const Bytes archive = test::ArcArchive(entries);
  std::string failure, error;
  const std::unique_ptr<MemberSource> source = OpenArcSource({-1, archive}, failure);
  ASSERT_TRUE(source) << failure;
  std::vector<std::string> errors;
  std::vector<std::uint8_t> room(1 << 16);
  MemberHeader header;
  while (source->Next(header, error) == MemberSource::Step::Member) {
    std::uint64_t given = 0;
    std::ptrdiff_t got = 0;
    while ((got = source->Read(room, error)) > 0) given += static_cast<std::uint64_t>(got);
    errors.push_back(got < 0 ? error : given == data.size() ? "" : "short");
  }
  const std::vector<std::string> expected = {
      "", "", "", "", "", "", "", "", "PART9.BIN: more than 256 MiB inflated, the limit for one archive"};
  EXPECT_EQ(errors, expected);
}

TEST(ListedSource, AMemberIsGivenInPiecesOfAnySizeAndSkippingItDecodesNothing) {
  const Bytes data = test::TextLines(300);
  const Bytes archive = test::ArcArchive({test::PackedEntry(6, "A", data), test::PackedEntry(3, "B", data)});
  for (const std::size_t room : {std::size_t{1}, std::size_t{7}, data.size(), data.size() + 1}) {
    const test::ReadArchive read = ReadArcBytes(archive, room);
    ASSERT_EQ(read.members.size(), 2u) << room;
    EXPECT_EQ(read.members[0].bytes, data) << room;
    EXPECT_EQ(read.members[1].bytes, data) << room;
  }

  std::string failure, error;
  const std::unique_ptr<MemberSource> source = OpenArcSource({-1, archive}, failure);
  ASSERT_TRUE(source);
  MemberHeader header;
  std::uint8_t piece[10];
  EXPECT_EQ(source->Read(piece, error), -1);
  EXPECT_NE(error, "");
  ASSERT_EQ(source->Next(header, error), MemberSource::Step::Member);
  EXPECT_FALSE(source->SkipDecodes());
  ASSERT_EQ(source->Read(piece, error), 10);
  EXPECT_EQ(Bytes(piece, piece + 10), Bytes(data.begin(), data.begin() + 10));
  // Only its first look is decoded: passing over the rest decodes nothing.
  EXPECT_FALSE(source->SkipDecodes());
  EXPECT_TRUE(source->Skip(error));
  EXPECT_FALSE(source->SkipDecodes());
  EXPECT_EQ(source->Read(piece, error), 0);
  ASSERT_EQ(source->Next(header, error), MemberSource::Step::Member);
  EXPECT_EQ(header.path, "B");
  EXPECT_TRUE(source->Skip(error));
  EXPECT_EQ(source->Next(header, error), MemberSource::Step::End);
  EXPECT_EQ(source->Finish([](std::size_t) { return true; }), "");
}

}  // namespace
}  // namespace qbbs
