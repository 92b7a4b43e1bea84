// The boards that the archive reader finds in archives built here member by
// member: where they are, which file is taken, and what every limit does to
// a hostile archive.
#include "qbbsconf/archive/archive_reader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <zlib.h>

#include <gtest/gtest.h>

#include "examples/generator/demo_board.h"
#include "examples/generator/msg_area_file.h"
#include "tests/support/archive_builder.h"
#include "tests/support/external_tool.h"

namespace qbbs {
namespace {

using test::ArchiveBytes;
using test::ArchiveFormat;
using test::ArchiveOf;
using test::Member;
using Inside = std::vector<std::string>;

// Places in a Board and in ArchivedBoard's members, in the order DemoBoard() lists the four files.
// If the two orders drift apart, the tests compare one kind of file with another.
constexpr std::size_t Config = 0, MsgAreas = 1, FileAreas = 2, Events = 3;

// Two calls with different names give message area files of different bytes, so a test can tell
// which of several rival members was taken.
build::Bytes AreasNamed(const std::string& name) { return build::MsgAreaFileBytes({{.areaName = name}}); }

// The demo board's four files under `folder` ("" for the root), named in
// capitals or, with `lower`, in small letters.
std::vector<Member> DemoMembers(const std::string& folder, bool lower = false) {
  std::vector<Member> members;
  for (const build::BoardFile& file : build::DemoBoardFiles()) {
    std::string name = file.name;
    if (lower) {
      // Only the ASCII letters A to Z are moved, whatever the locale: 'Q' - 'A' + 'a' is 'q',
      // while digits and the dot stay as they are.
      for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    // With no folder the name stands alone, since a leading slash would make it an absolute path.
    members.push_back({folder.empty() ? name : folder + "/" + name, file.bytes});
  }
  return members;
}

Board DemoBoard() {
  return {build::DemoConfigFile(), build::DemoMsgAreaFile(), build::DemoFileAreaFile(), build::DemoEventFile()};
}

// The order of contents.boards is kept, so a comparison with this list checks the order of the
// boards as well as their places.
std::vector<Inside> PlacesOf(const ArchiveContents& contents) {
  std::vector<Inside> places;
  for (const ArchivedBoard& board : contents.boards) places.push_back(board.inside);
  return places;
}

// Each entry is the member's path, a colon and the reason. For nested archives InsideText joins
// the steps with colons too, as in "level1.7z:level2.zip:inner/level3.tgz".
std::vector<std::string> ReasonsOf(const ArchiveContents& contents) {
  std::vector<std::string> reasons;
  for (const MemberProblem& problem : contents.problems)
    reasons.push_back(InsideText(problem.inside) + ": " + problem.reason);
  return reasons;
}

class EveryFormat : public ::testing::TestWithParam<ArchiveFormat> {};

TEST_P(EveryFormat, TheDemoBoardComesOutOfAnyFolderWithItsBytes) {
  // One board lies at the root in capitals and the same board two folders down in small letters,
  // so one archive covers both spellings and both depths.
  std::vector<Member> members = DemoMembers("");
  for (Member& member : DemoMembers("boards/QBBS", true)) members.push_back(member);
  // A file that belongs to no board. It must neither make "boards" a board folder nor be listed
  // among the problems.
  members.push_back({"boards/README.TXT", {'h', 'i'}});
  const ArchiveContents contents = ReadArchiveBytes(ArchiveOf(GetParam(), members));
  ASSERT_TRUE(contents.isArchive);
  ASSERT_EQ(contents.failure, "");
  // A board at the root has one step that is an empty string, not an empty list of steps.
  EXPECT_EQ(PlacesOf(contents), (std::vector<Inside>{{""}, {"boards/QBBS"}}));
  for (const ArchivedBoard& board : contents.boards) EXPECT_EQ(board.board, DemoBoard()) << InsideText(board.inside);
  // The member's name is kept as the archive spells it, in small letters here, though the same
  // file is also found in capitals.
  EXPECT_EQ(contents.boards[1].members[MsgAreas], "boards/QBBS/msgcfg.dat");
  EXPECT_TRUE(contents.problems.empty());
}

// LHA is read where liblhasa was found.
const ArchiveFormat ReadFormats[] = {
    ArchiveFormat::Zip,      ArchiveFormat::SevenZip, ArchiveFormat::TarGzip,
    ArchiveFormat::TarBzip2, ArchiveFormat::TarXz,    ArchiveFormat::Cpio,
#ifdef QBBS_LHASA
    ArchiveFormat::Lha,
#endif
};

// gtest builds each test's name from what FormatName returns, so the names must differ from one
// another and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Formats, EveryFormat, ::testing::ValuesIn(ReadFormats),
                         [](const auto& info) { return test::FormatName(info.param); });

// Each folder holds one rule: a and b have rivals for the same file, c has the same name twice,
// and d is spelt in two ways.
TEST(ArchiveReader, TheNameInCapitalsIsTakenFirstThenTheFirstInByteOrderAndAReplacedMemberKeepsItsLast) {
  const ArchiveContents contents =
      ReadArchiveBytes(ArchiveOf(ArchiveFormat::Zip, {
                                                         {"a/msgcfg.dat", AreasNamed("small")},
                                                         {"a/MSGCFG.DAT", AreasNamed("capitals")},
                                                         {"b/msgcfg.dat", AreasNamed("small")},
                                                         {"b/MsgCfg.Dat", AreasNamed("mixed")},
                                                         {"c/EVENTCFG.DAT", build::Bytes(19, 1)},
                                                         {"c/EVENTCFG.DAT", build::Bytes(19, 2)},
                                                         {"./d/QUICKCFG.DAT", build::Bytes(5, 3)},
                                                         {"d/FILECFG.DAT", build::Bytes(5, 4)},
                                                     }));
  ASSERT_EQ(contents.failure, "");
  ASSERT_EQ(PlacesOf(contents), (std::vector<Inside>{{"a"}, {"b"}, {"c"}, {"d"}}));
  EXPECT_EQ(contents.boards[0].board[MsgAreas], AreasNamed("capitals"));
  // The small name was packed first, so the order in the archive does not decide: 'M' is byte 0x4D
  // and 'm' is 0x6D, which puts MsgCfg.Dat ahead.
  EXPECT_EQ(contents.boards[1].board[MsgAreas], AreasNamed("mixed")) << "'M' comes before 'm'";
  EXPECT_EQ(contents.boards[1].members[MsgAreas], "b/MsgCfg.Dat");
  EXPECT_EQ(contents.boards[2].board[Events], build::Bytes(19, 2)) << "unpacking leaves the last";
  EXPECT_EQ(contents.boards[3].board[Config], build::Bytes(5, 3)) << "./d and d are one folder";
  EXPECT_EQ(contents.boards[3].board[FileAreas], build::Bytes(5, 4));
  // A board needs not have all four files: a missing one leaves its slot without a value, which is
  // not the same as a file of no bytes.
  EXPECT_FALSE(contents.boards[3].board[MsgAreas]);
}

// The outermost archive counts as the first level. Both halves use the same level2 bytes, so the
// only difference is how many archives are wrapped around them.
TEST(ArchiveReader, ArchivesInsideArchivesAreReadToTheThirdLevelAndNoDeeper) {
  const test::ArchiveBytes level3 = ArchiveOf(ArchiveFormat::TarGzip, DemoMembers("deep"));
  std::vector<Member> level2 = DemoMembers("QBBS");
  level2.push_back({"inner/level3.tgz", level3});
  const test::ArchiveBytes level2Bytes = ArchiveOf(ArchiveFormat::Zip, level2);
  const ArchiveContents three = ReadArchiveBytes(ArchiveOf(ArchiveFormat::SevenZip, {{"level2.zip", level2Bytes}}));
  ASSERT_EQ(three.failure, "");
  EXPECT_EQ(PlacesOf(three), (std::vector<Inside>{{"level2.zip", "QBBS"}, {"level2.zip", "inner/level3.tgz", "deep"}}));
  // The 7z, the zip in it and the tgz in that: the outermost archive is counted too.
  EXPECT_EQ(three.archivesRead, 3u);
  for (const ArchivedBoard& board : three.boards) EXPECT_EQ(board.board, DemoBoard());

  // One more zip around the same nest makes level3.tgz the fourth level. Its board is lost, but
  // the one beside it in level2.zip, now at the third level, is still found.
  const ArchiveContents four = ReadArchiveBytes(ArchiveOf(
      ArchiveFormat::Zip, {{"level1.7z", ArchiveOf(ArchiveFormat::SevenZip, {{"level2.zip", level2Bytes}})}}));
  // An archive nested too deep is a problem of that member and not a failure of the whole, so the
  // boards already found stay.
  ASSERT_EQ(four.failure, "");
  EXPECT_EQ(PlacesOf(four), (std::vector<Inside>{{"level1.7z", "level2.zip", "QBBS"}}));
  EXPECT_EQ(
      ReasonsOf(four),
      std::vector<std::string>{"level1.7z:level2.zip:inner/level3.tgz: an archive nested more than 3 deep, not read"});
}

// GNU tar and bsdtar both refuse to unpack a member whose name holds "..":
// a board file by such a name is named and not read.
TEST(ArchiveReader, AbsolutePathsAndControlBytesAreOnlyNamesAndANameWithDotDotIsNotRead) {
  // The last member is a symbolic link to /etc/passwd that bears a board file's name. The reader
  // must not take it for a board file or follow it.
  const ArchiveContents contents =
      ReadArchiveBytes(ArchiveOf(ArchiveFormat::TarGzip, {
                                                             {"../../QUICKCFG.DAT", build::Bytes(3, 1)},
                                                             {"/etc/QUICKCFG.DAT", build::Bytes(3, 2)},
                                                             {"red\x1b[31m\n/QUICKCFG.DAT", build::Bytes(3, 3)},
                                                             {"link/QUICKCFG.DAT", {}, 0, "/etc/passwd"},
                                                         }));
  ASSERT_EQ(contents.failure, "");
  // The names come back byte for byte, with the leading slash, the escape byte and the line break
  // still in them, so whoever prints a place has to deal with those.
  EXPECT_EQ(PlacesOf(contents), (std::vector<Inside>{{"/etc"}, {"red\x1b[31m\n"}}))
      << "a symbolic link is no board file";
  const std::vector<std::string> reasons = ReasonsOf(contents);
  // Only this reason is looked for, so the test does not settle whether the symbolic link is
  // reported as well.
  EXPECT_NE(std::find(reasons.begin(), reasons.end(), "../../QUICKCFG.DAT: a name with \"..\" in it, not read"),
            reasons.end())
      << ::testing::PrintToString(reasons);
}

TEST(ArchiveReader, ABoardFileLargerThanTheLimitLeavesItsBoardOutWithoutInflatingIt) {
  // 300 MiB of zeros would pass the limit on inflated bytes if it were
  // decoded; a zip member is passed over without decoding it.
  std::vector<Member> members = DemoMembers("good");
  // The third value of a Member is a count of zero bytes that the builder writes as its content,
  // so the test need not hold 300 MiB itself.
  members.push_back({"big/QUICKCFG.DAT", {}, std::uint64_t{300} << 20});
  // This file is good, yet its board is still left out: a board with one file refused is not given
  // with the rest of its files.
  members.push_back({"big/MSGCFG.DAT", build::DemoMsgAreaFile()});
  members.push_back({"edge/EVENTCFG.DAT", {}, MaxBoardFileSize});
  const ArchiveContents contents = ReadArchiveBytes(ArchiveOf(ArchiveFormat::Zip, members));
  ASSERT_EQ(contents.failure, "");
  // "good" was packed before "edge", so the boards come in the order of their names and not in
  // that of the archive.
  EXPECT_EQ(PlacesOf(contents), (std::vector<Inside>{{"edge"}, {"good"}})) << "exactly 1 MiB is taken";
  EXPECT_EQ(ReasonsOf(contents), std::vector<std::string>{"big/QUICKCFG.DAT: larger than 1048576 bytes"});
  ASSERT_EQ(contents.problems.size(), 1u);
  // The problem names the folder of the board it spoils as well as the member, so a caller can
  // tell which board is missing.
  EXPECT_EQ(contents.problems[0].board, Inside{"big"});
}

// A gzip stream of `start` and then `zeros` zero bytes, deflated a piece at
// a time so that the zeros are never held.
ArchiveBytes GzipOf(const ArchiveBytes& start, std::uint64_t zeros) {
  // Zeroing the struct leaves zalloc, zfree and opaque null, which tells zlib to use its own
  // allocator; deflateInit2 reads them.
  z_stream z{};
  // Adding 16 to the window bits, 15 + 16 = 31, asks zlib for a gzip header and trailer in place
  // of its own wrapper. Level 1 is the fastest and still packs long runs of zeros small.
  EXPECT_EQ(deflateInit2(&z, 1, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  ArchiveBytes out;
  std::vector<unsigned char> room(1 << 16);
  auto feed = [&](const unsigned char* data, std::size_t size, int flush) {
    // zlib declares next_in without const unless it is told otherwise, but deflate only reads
    // through it.
    z.next_in = const_cast<unsigned char*>(data);
    z.avail_in = static_cast<uInt>(size);
    int status = Z_OK;
    // A full output buffer means that more may be waiting, so deflate is called again. With
    // Z_FINISH it must also be repeated until Z_STREAM_END, or the stream would lack its end.
    do {
      z.next_out = room.data();
      z.avail_out = static_cast<uInt>(room.size());
      status = deflate(&z, flush);
      // Only the part that was filled is copied: with 65536 bytes of room and 60000 left over,
      // 5536 bytes are added.
      out.insert(out.end(), room.data(), room.data() + (room.size() - z.avail_out));
    } while (z.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
  };
  feed(start.data(), start.size(), Z_NO_FLUSH);
  const std::vector<unsigned char> zero(1 << 20, 0);
  // Whole pieces of 1 MiB, then whatever is left: 2.5 MiB of zeros go in as 1, 1 and 0.5 MiB.
  while (zeros > 0) {
    const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(zeros, zero.size()));
    feed(zero.data(), piece, Z_NO_FLUSH);
    zeros -= piece;
  }
  // Finishing writes out what deflate still holds and then the gzip trailer, so it must come after
  // the last zeros and before deflateEnd.
  feed(nullptr, 0, Z_FINISH);
  deflateEnd(&z);
  return out;
}

// The limit is on what is decoded in all, the stream under a tar read to
// its end included: exactly 256 MiB are read, a byte more is not.
TEST(ArchiveReader, ExactlyTheLimitOnInflatedBytesIsDecodedAndAByteMoreIsNot) {
  const ArchiveBytes tar = ArchiveOf(ArchiveFormat::Tar, DemoMembers("QBBS"));
  const struct {
    std::uint64_t decoded;
    std::string failure;
  } cases[] = {{MaxInflatedBytes, ""}, {MaxInflatedBytes + 1, "more than 256 MiB inflated, the limit for one archive"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.decoded);
    // The tar's own size is taken off, so that tar and zeros together inflate to exactly c.decoded
    // bytes. The zeros lie after the tar's end and count only if the reader goes on past it.
    const ArchiveContents contents = ReadArchiveBytes(GzipOf(tar, c.decoded - tar.size()));
    EXPECT_EQ(contents.failure, c.failure);
    // The board stands whole at the start of the stream, and one byte too many at its end still
    // costs it.
    EXPECT_EQ(contents.boards.size(), c.failure.empty() ? 1u : 0u);
  }
}

// A file compressed whole that holds no archive is some other file, passed
// over inside an archive as outside; one whose stream fails its check is
// damaged, and named.
TEST(ArchiveReader, ACompressedFileThatHoldsNoArchiveIsPassedOverAndADamagedOneNamed) {
  const std::string text = "the sysop's notes, compressed on their own\n";
  const ArchiveBytes notes = GzipOf(ArchiveBytes(text.begin(), text.end()), 0);
  ArchiveBytes broken = notes;
  // A gzip trailer is 8 bytes, the CRC-32 and then the length, so this is the first byte of the
  // CRC. The text still inflates unchanged and only the check fails.
  broken[broken.size() - 8] ^= 1;  // the CRC-32 in its trailer
  // The cast gives both pointers the same type, which the braced list needs: notes is const and
  // broken is not.
  for (const ArchiveBytes* file : {&notes, static_cast<const ArchiveBytes*>(&broken)}) {
    const ArchiveContents alone = ReadArchiveBytes(*file);
    // The address tells the two cases apart. A stream that fails its check counts as an archive
    // with a failure, while sound notes count as no archive at all.
    EXPECT_EQ(alone.isArchive, file == &broken);
    EXPECT_EQ(alone.failure, file == &broken ? "gzip: incorrect data check" : "");
  }
  std::vector<Member> members = DemoMembers("QBBS");
  members.push_back({"notes.txt.gz", notes});
  members.push_back({"broken.txt.gz", broken});
  for (const ArchiveFormat format : {ArchiveFormat::Tar, ArchiveFormat::Zip}) {
    SCOPED_TRACE(test::FormatName(format));
    const ArchiveContents contents = ReadArchiveBytes(ArchiveOf(format, members));
    ASSERT_EQ(contents.failure, "");
    EXPECT_EQ(PlacesOf(contents), (std::vector<Inside>{{"QBBS"}}));
    EXPECT_EQ(ReasonsOf(contents), std::vector<std::string>{"broken.txt.gz: gzip: incorrect data check"});
  }
}

TEST(ArchiveReader, ABombMeetsTheLimitOnInflatedBytes) {
  const ArchiveContents tar =
      ReadArchiveBytes(ArchiveOf(ArchiveFormat::TarGzip, {{"zeros.bin", {}, std::uint64_t{300} << 20}}));
  EXPECT_TRUE(tar.isArchive);
  EXPECT_EQ(tar.failure, "more than 256 MiB inflated, the limit for one archive");
  EXPECT_TRUE(tar.boards.empty());

  // Nested archives count towards the outermost one.
  std::vector<Member> outer = DemoMembers("QBBS");
  // Nine parts of 30 MiB make 270 MiB, over the limit of 256, where eight would make only 240.
  // Each stays under the 32 MiB allowed for a nested archive, so only the shared total can stop
  // them.
  for (int i = 0; i < 9; ++i) {
    outer.push_back(
        {"part" + std::to_string(i) + ".zip",
         ArchiveOf(ArchiveFormat::Zip, {{"x/zeros.tgz", ArchiveOf(ArchiveFormat::TarGzip, {{"z", {}, 30u << 20}})}})});
  }
  const ArchiveContents nested = ReadArchiveBytes(ArchiveOf(ArchiveFormat::Zip, outer));
  EXPECT_EQ(nested.failure, "more than 256 MiB inflated, the limit for one archive");

  const ArchiveContents large = ReadArchiveBytes(
      ArchiveOf(ArchiveFormat::Zip, {{"big.tar", ArchiveOf(ArchiveFormat::Cpio, {{"a", {1}}, {"b", {}, 40u << 20}})}}));
  // 40 MiB is far below the 256 MiB for the whole, so only the limit on a nested archive applies,
  // and that is a problem of the member rather than a failure.
  EXPECT_EQ(large.failure, "");
  EXPECT_EQ(ReasonsOf(large),
            std::vector<std::string>{"big.tar: an archive inside an archive larger than 32 MiB, not read"});
}

TEST(ArchiveReader, AnArchiveInsideAnArchiveIsReadUpToExactly32MiB) {
  // A tar archive of the demo board and a member that pads it to the limit:
  // each member takes a header and its bytes in blocks of 512, and two
  // blocks of zeros end it.
  auto blocks = [](std::size_t bytes) { return (bytes + 511) / 512 * 512; };
  std::vector<Member> members = DemoMembers("QBBS");
  std::size_t size = 512 + 2 * 512;  // the padding's header, the end
  for (const Member& member : members) size += 512 + blocks(member.bytes.size());
  // The constant is pinned to its number, so that a change to it shows up here and not as a
  // puzzling mismatch in the sizes below.
  ASSERT_EQ(MaxNestedArchiveSize, std::size_t{33554432});
  // Every part of the sum is a multiple of 512, and so is the limit, so the padding fills its last
  // block exactly and adds no rounding.
  members.push_back({"padding.bin", {}, MaxNestedArchiveSize - size});
  const test::ArchiveBytes atTheLimit = ArchiveOf(ArchiveFormat::Tar, members);
  // Many tar writers fill the end up to a multiple of 10240 bytes, which 33554432 is not. This
  // checks that the builder adds nothing beyond the two blocks counted above.
  ASSERT_EQ(atTheLimit.size(), std::size_t{33554432});

  const ArchiveContents read = ReadArchiveBytes(ArchiveOf(ArchiveFormat::Zip, {{"inner.tar", atTheLimit}}));
  EXPECT_EQ(read.failure, "");
  EXPECT_EQ(PlacesOf(read), (std::vector<Inside>{{"inner.tar", "QBBS"}}));
  // gtest evaluates the streamed text only when the check fails, so index 0 is never taken from an
  // empty list.
  EXPECT_TRUE(read.problems.empty()) << ReasonsOf(read)[0];

  // A zero after the end of a tar changes nothing in its members, so size alone separates the two
  // cases.
  test::ArchiveBytes oneMore = atTheLimit;
  oneMore.push_back(0);
  const ArchiveContents refused = ReadArchiveBytes(ArchiveOf(ArchiveFormat::Zip, {{"inner.tar", oneMore}}));
  EXPECT_EQ(refused.failure, "");
  EXPECT_TRUE(refused.boards.empty());
  EXPECT_EQ(ReasonsOf(refused),
            std::vector<std::string>{"inner.tar: an archive inside an archive larger than 32 MiB, not read"});
}

TEST(ArchiveReader, ADecoderThatWouldNeedAHugeDictionaryIsStopped) {
  // An xz stream whose block header declares a 1 GiB dictionary (LZMA2
  // property 36) instead of the 8 MiB it was made with; the header's check
  // sum is made again so that liblzma takes it.
  test::ArchiveBytes bytes = ArchiveOf(ArchiveFormat::TarXz, DemoMembers("QBBS"));
  // The xz stream header takes 12 bytes and the first block header follows. Its first byte holds
  // the size in units of four, less one: a value of 2 means (2 + 1) * 4 = 12 bytes.
  const std::size_t header = 12, size = (bytes[header] + 1u) * 4u;
  ASSERT_EQ(bytes[header + 2], 0x21) << "one LZMA2 filter, no sizes given";
  // After the size, the flags, the filter's ID and the length of its properties comes the
  // dictionary byte. An even value p stands for 2 << (p / 2 + 11) bytes, so 36 gives 2 << 29,
  // which is 1 GiB.
  bytes[header + 4] = 36;
  const uLong sum = crc32(0, bytes.data() + header, static_cast<uInt>(size - 4));
  // The sum covers the header without its last four bytes and is stored there lowest byte first:
  // 0x11223344 becomes 44 33 22 11.
  for (int i = 0; i < 4; ++i) bytes[header + size - 4 + i] = static_cast<std::uint8_t>(sum >> (8 * i));
  const ArchiveContents contents = ReadArchiveBytes(bytes);
  EXPECT_TRUE(contents.isArchive);
  // Only one word is looked for, as the rest of the message is the library's own and may differ
  // between its versions.
  EXPECT_NE(contents.failure.find("memory"), std::string::npos) << contents.failure;
  EXPECT_TRUE(contents.boards.empty());
}

TEST(ArchiveReader, ADamagedOrCutArchiveGivesNoBoardAndSaysWhy) {
  std::vector<Member> members = DemoMembers("QBBS");
  // The padding follows the board files, so the later cut falls after them. Even files that were
  // read whole are not given when the archive then proves cut short.
  members.push_back({"padding.bin", build::Bytes(200000, 0x5a)});
  const test::ArchiveBytes whole = ArchiveOf(ArchiveFormat::TarGzip, members);
  for (const std::size_t keep : {whole.size() / 2, whole.size() - 30}) {
    // The braces pass a pointer and a length, so the reader sees only the first `keep` bytes of
    // the archive.
    const ArchiveContents cut = ReadArchiveBytes({whole.data(), keep});
    EXPECT_TRUE(cut.isArchive) << keep;
    EXPECT_NE(cut.failure, "") << keep;
    EXPECT_TRUE(cut.boards.empty()) << keep;
  }
  test::ArchiveBytes zip = ArchiveOf(ArchiveFormat::Zip, DemoMembers("QBBS"));
  // The XOR with 0xff turns over all eight bits, so the byte differs whatever it was.
  zip[zip.size() / 3] ^= 0xff;
  const ArchiveContents damaged = ReadArchiveBytes(zip);
  EXPECT_NE(damaged.failure, "");
  EXPECT_TRUE(damaged.boards.empty());
}

TEST(ArchiveReader, AnEncryptedBoardFileLeavesItsBoardOut) {
  std::vector<Member> members = DemoMembers("QBBS");
  const ArchiveContents contents = ReadArchiveBytes(ArchiveOf(ArchiveFormat::Zip, members, {.passphrase = "secret"}));
  EXPECT_EQ(contents.failure, "");
  EXPECT_TRUE(contents.boards.empty());
  // One problem for each of the four files. A zip leaves its members' names readable when their
  // bytes are encrypted, so each file can be named and the archive as a whole does not fail.
  ASSERT_EQ(contents.problems.size(), 4u);
  EXPECT_EQ(ReasonsOf(contents)[0], "QBBS/QUICKCFG.DAT: encrypted, not read");
}

// A member is first looked at by its first 4 KiB, which hold every
// signature at a file's start; an ISO 9660 image's lies past its 32 KiB of
// system area, which a member in a plain tar is read on to find, as
// reading it decodes nothing.
TEST(ArchiveReader, AnImageWhoseSignatureLiesPastTheFirstLookIsFoundInATar) {
  if (test::FindOnPath("bsdtar").empty()) GTEST_SKIP() << "no bsdtar on the PATH";
  const test::TemporaryFolder folder;
  std::filesystem::create_directories(folder.Path() / "in" / "QBBS");
  for (const Member& member : DemoMembers("QBBS")) folder.Write("in/" + member.path, member.bytes);
  // The tool runs in the temporary folder, so cd.iso lands there, and "-C in" makes the image's
  // root the folder that holds QBBS.
  const test::ToolRun made = test::RunTool(test::FindOnPath("bsdtar"),
                                           {"--format", "iso9660", "-cf", "cd.iso", "-C", "in", "."}, folder.Path());
  ASSERT_EQ(made.status, 0) << made.errors;
  std::ifstream in(folder.Path() / "cd.iso", std::ios::binary);
  const ArchiveBytes image{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_GT(image.size(), std::size_t{32768});
  // This makes sure the test tests something: with 4096 zero bytes at the front, the first look
  // cannot recognise the image, and only reading further can find it.
  ASSERT_TRUE(std::all_of(image.begin(), image.begin() + 4096, [](std::uint8_t byte) { return byte == 0; }));

  const ArchiveContents contents = ReadArchiveBytes(ArchiveOf(ArchiveFormat::Tar, {{"cd.iso", image}}));
  EXPECT_EQ(contents.failure, "");
  EXPECT_EQ(PlacesOf(contents), (std::vector<Inside>{{"cd.iso", "QBBS"}}));
}

// No bytes at all, a board file by itself and plain text: being no archive is an answer and not a
// failure, so the message stays empty.
TEST(ArchiveReader, BytesOfNoArchiveFormatAreNoArchive) {
  for (const build::Bytes& bytes :
       {build::Bytes(), build::DemoConfigFile(), build::Bytes{'h', 'e', 'l', 'l', 'o', '\n'}}) {
    const ArchiveContents contents = ReadArchiveBytes(bytes);
    EXPECT_FALSE(contents.isArchive) << bytes.size();
    EXPECT_EQ(contents.failure, "");
  }
}

}  // namespace
}  // namespace qbbs
