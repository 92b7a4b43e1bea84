// ARJ archives through their member source: boards packed by the real arj
// by each of its methods give every member as `arj e` extracts it, garbled
// and multi-volume members are named, and damage anywhere is a failure of
// the archive or of a member, never other bytes.
#include "qbbsconf/archive/arj_source.h"

#include <algorithm>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "examples/generator/demo_board.h"
#include "qbbsconf/archive/methods/arj_crc32.h"
#include "tests/support/arj_tool.h"
#include "tests/support/member_reading.h"

namespace qbbs {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes Of(const std::string& text) { return {text.begin(), text.end()}; }

// The standard fixes what std::mt19937 yields for a seed, so the same size and seed give the same
// bytes on every run and platform. Each byte is the low eight bits of one draw.
Bytes Random(std::size_t size, std::uint32_t seed) {
  std::mt19937 pick(seed);
  Bytes bytes(size);
  for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(pick());
  return bytes;
}

// The demo board in BBS/ beside a note, and a folder of other files.
void WriteBoardFolder(const test::ArjFolder& folder) {
  for (const build::BoardFile& file : build::DemoBoardFiles()) folder.Write("in/BBS/" + file.name, file.bytes);
  folder.Write("in/BBS/README.TXT", Of("The board's files, as the sysop left them.\r\n"));
  folder.Write("in/misc/random.bin", Random(20000, 3));
  folder.Write("in/misc/empty", {});
}

// Archives in memory and archives behind a descriptor both pass through here. The source lives
// only inside this call, so whatever it reads from has to stay valid just until the members are
// collected.
test::ReadArchive ReadArj(const ArchiveInput& input) {
  std::string failure;
  const std::unique_ptr<MemberSource> source = OpenArjSource(input, failure);
  // A source that cannot be opened becomes a failure with this prefix. The damage tests below
  // expect messages without it, so they also require that a damaged archive opens and fails only
  // while its members are read.
  if (!source) return {{}, "not opened: " + failure};
  return test::ReadEveryMember(*source, 1000);
}

test::ReadArchive ReadArjBytes(const Bytes& archive) { return ReadArj({-1, archive}); }

test::ReadArchive ReadArjFile(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return {{}, "cannot open " + path.string()};
  // Read from the file's start wherever its position was left.
  (void)::lseek(fd, 7, SEEK_SET);
  // ReadArj has destroyed its source by the time it returns, so the descriptor can be closed right
  // after with no source left holding it.
  test::ReadArchive read = ReadArj({fd, {}});
  ::close(fd);
  return read;
}

// Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name is returned.
// "misc/empty" has its slash at 4 and gives "empty".
std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

class ArjSourceMethod : public testing::TestWithParam<const char*> {};

// Three views of one archive have to agree: what arj extracts, what the source reads through a
// descriptor and what it reads from memory.
TEST_P(ArjSourceMethod, EveryMemberIsWhatArjExtracts) {
  if (const std::string why = test::WhyNoArj(); !why.empty()) GTEST_SKIP() << why;
  const test::ArjFolder folder;
  WriteBoardFolder(folder);
  ASSERT_EQ(folder.Run(std::string("a -y -r -a1 ") + GetParam() + " ../board.arj '*'", "in"), 0) << folder.Output();
  // The e command drops the folders, so BBS/README.TXT ends up as out/README.TXT. That is why
  // paths are cut to their base name below, which works as long as no two files of the folder
  // share one.
  ASSERT_EQ(folder.Run("e -y board.arj out/"), 0) << folder.Output();

  const test::ReadArchive fromFile = ReadArjFile(folder.Root() / "board.arj");
  ASSERT_EQ(fromFile.failure, "");
  std::vector<std::string> files, others;
  for (const test::ReadMember& member : fromFile.members) {
    SCOPED_TRACE(member.header.path);
    EXPECT_EQ(member.error, "");
    EXPECT_FALSE(member.header.encrypted);
    EXPECT_EQ(member.header.notRead, "");
    if (member.header.kind == MemberKind::Other) {
      others.push_back(member.header.path);
      EXPECT_TRUE(member.bytes.empty());
      continue;
    }
    ASSERT_EQ(member.header.kind, MemberKind::Regular);
    files.push_back(member.header.path);
    EXPECT_EQ(member.header.size, member.bytes.size());
    EXPECT_EQ(member.bytes, folder.Read("out/" + BaseName(member.header.path)));
  }
  // The order of members is arj's choice, so both lists are sorted first. Strings sort by byte
  // value, which puts the capitals of BBS before misc.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"BBS/EVENTCFG.DAT", "BBS/FILECFG.DAT", "BBS/MSGCFG.DAT",
                                             "BBS/QUICKCFG.DAT", "BBS/README.TXT", "misc/empty", "misc/random.bin"}));
  std::sort(others.begin(), others.end());
  EXPECT_EQ(others, (std::vector<std::string>{"BBS", "misc"}));

  const test::ReadArchive fromBytes = ReadArjBytes(folder.Read("board.arj"));
  // The members read through the descriptor have already been held against arj's files, so here
  // the same paths and bytes in the same order are enough. The count is asserted first because the
  // loop indexes both lists.
  ASSERT_EQ(fromBytes.members.size(), fromFile.members.size());
  for (std::size_t i = 0; i < fromBytes.members.size(); ++i) {
    EXPECT_EQ(fromBytes.members[i].header.path, fromFile.members[i].header.path);
    EXPECT_EQ(fromBytes.members[i].bytes, fromFile.members[i].bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(Methods, ArjSourceMethod, testing::Values("-m0", "-m1", "-m2", "-m3", "-m4"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           // GoogleTest takes only letters, digits and underscores in such a name,
                           // so the "-m" is cut off: "-m3" becomes Method3.
                           return std::string("Method") + std::string(info.param).substr(2);
                         });

// A password leaves the archive itself readable: the members are listed with the encrypted flag
// set, and notRead stays empty. The refusal shows only in the error of reading the member.
TEST(ArjSource, GarbledMembersAreEncryptedAndNotRead) {
  if (const std::string why = test::WhyNoArj(); !why.empty()) GTEST_SKIP() << why;
  const test::ArjFolder folder;
  WriteBoardFolder(folder);
  ASSERT_EQ(folder.Run("a -y -gSECRET ../garbled.arj BBS/MSGCFG.DAT BBS/QUICKCFG.DAT", "in"), 0) << folder.Output();
  const test::ReadArchive read = ReadArjBytes(folder.Read("garbled.arj"));
  ASSERT_EQ(read.failure, "");
  ASSERT_EQ(read.members.size(), 2u);
  for (const test::ReadMember& member : read.members) {
    SCOPED_TRACE(member.header.path);
    EXPECT_TRUE(member.header.encrypted);
    EXPECT_EQ(member.header.notRead, "");
    EXPECT_EQ(member.error, member.header.path + ": encrypted, not read");
    EXPECT_TRUE(member.bytes.empty());
  }
}

// Storing with -m0 keeps packed sizes equal to file sizes, so where the 30K boundary falls does
// not depend on a packer: EVENTCFG.DAT fits whole into the first volume and FILECFG.DAT runs over
// into the second.
TEST(ArjSource, MembersSplitAcrossVolumesAreNamedNotRead) {
  if (const std::string why = test::WhyNoArj(); !why.empty()) GTEST_SKIP() << why;
  const test::ArjFolder folder;
  WriteBoardFolder(folder);
  ASSERT_EQ(folder.Run("a -y -m0 -v30K ../volumes.arj BBS/EVENTCFG.DAT BBS/FILECFG.DAT", "in"), 0) << folder.Output();
  const struct {
    const char* volume;
    std::vector<std::string> notRead;  // of each member in turn
  } volumes[] = {
      {"volumes.arj", {"", "part of a multi-volume archive, not read"}},
      {"volumes.a01", {"part of a multi-volume archive, not read"}},
  };
  for (const auto& volume : volumes) {
    SCOPED_TRACE(volume.volume);
    const test::ReadArchive read = ReadArjBytes(folder.Read(volume.volume));
    ASSERT_EQ(read.failure, "");
    std::vector<std::string> notRead;
    for (const test::ReadMember& member : read.members) {
      notRead.push_back(member.header.notRead);
      // A whole member beside a split one must still be read in full. For a split one the error
      // repeats the header's reason after the path.
      if (member.header.notRead.empty()) {
        EXPECT_EQ(member.error, "");
        EXPECT_EQ(member.bytes, folder.Read("in/" + member.header.path));
      } else {
        EXPECT_EQ(member.error, member.header.path + ": " + member.header.notRead);
      }
    }
    EXPECT_EQ(notRead, volume.notRead);
  }
}

// Where the first member's header and packed bytes are in an archive
// without extended headers.
std::size_t FirstMemberHeader(const Bytes& archive) { return 4 + (archive[2] | archive[3] << 8) + 4 + 2; }
// A header is its mark and size (4 bytes), its fields, a CRC-32 (4) and an extended size of 0 (2).
// A main header with 34 bytes of fields puts the first member's header at 4 + 34 + 4 + 2 = 44, and
// the same sum from there gives the packed bytes.
std::size_t FirstMemberData(const Bytes& archive) {
  const std::size_t header = FirstMemberHeader(archive);
  return header + 4 + (archive[header + 2] | archive[header + 3] << 8) + 4 + 2;
}

TEST(ArjSource, DamageIsAFailureOfTheArchiveOrOfTheMember) {
  if (const std::string why = test::WhyNoArj(); !why.empty()) GTEST_SKIP() << why;
  const test::ArjFolder folder;
  WriteBoardFolder(folder);
  ASSERT_EQ(folder.Run("a -y -m1 ../board.arj BBS/MSGCFG.DAT BBS/QUICKCFG.DAT", "in"), 0) << folder.Output();
  // An archive stored inside another: the outer one's main header damaged
  // must not make the inner one's members the outer one's.
  ASSERT_EQ(folder.Run("a -y -m0 outer.arj board.arj"), 0) << folder.Output();
  const Bytes board = folder.Read("board.arj");
  const Bytes outer = folder.Read("outer.arj");
  const std::size_t member = FirstMemberHeader(board);
  // The offsets follow from the layout: byte 12 is field 8 of the main header, its end less 6 is
  // the first byte of its CRC-32, member + 8 is field 4 of the member's header, and the last four
  // bytes are the end mark. A cut to 20 bytes leaves 16 bytes of the main header's fields.
  const struct {
    const char* label;
    Bytes archive;
    std::size_t flip;  // the byte changed by `by`; past the end for none
    std::size_t cut;   // bytes left
    std::string failure;
    std::string memberError;  // of the first member
    // The default inverts the lowest bit, turning the mark's 0x60 into 0x61. Where a byte has to
    // become 0 its own value is given, since x ^ x is 0; the size's high byte is already 0 for a
    // header shorter than 256 bytes.
    std::uint8_t by = 1;
  } cases[] = {
      {"MainHeaderField", board, 12, board.size(), "damaged ARJ archive: the main header's CRC-32 does not match", ""},
      {"OuterMainHeader", outer, 12, outer.size(), "damaged ARJ archive: the main header's CRC-32 does not match", ""},
      {"MainHeaderCrc", board, FirstMemberHeader(board) - 6, board.size(),
       "damaged ARJ archive: the main header's CRC-32 does not match", ""},
      {"MainHeaderCut", board, board.size(), 20, "damaged ARJ archive: the main header passes the end of the archive",
       ""},
      {"MemberHeader", board, member + 8, board.size(),
       "damaged ARJ archive: a header's CRC-32 does not match at byte " + std::to_string(member), ""},
      {"EndMark", board, board.size() - 4, board.size(),
       "damaged ARJ archive: no header mark at byte " + std::to_string(board.size() - 4), ""},
      {"CutShort", board, board.size(), board.size() - 3, "damaged ARJ archive: the archive ends without its end mark",
       ""},
      {"PackedBytes", board, FirstMemberData(board) + 40, board.size(), "", "*"},
      // The size 0 of the end mark: the members after it must not be lost.
      {"MemberHeaderSizeZero", board, member + 2, board.size(),
       "damaged ARJ archive: an end mark before a header's fields at byte " + std::to_string(member), "",
       board[member + 2]},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Bytes archive(c.archive.begin(), c.archive.begin() + static_cast<long>(c.cut));
    // The cases that only cut give the archive's full size as the flip position, which is past the
    // end and changes nothing.
    if (c.flip < archive.size()) archive[c.flip] ^= c.by;
    const test::ReadArchive read = ReadArjBytes(archive);
    EXPECT_EQ(read.failure, c.failure);
    if (!c.failure.empty()) {
      // A failure of the archive gives up its members altogether. In EndMark both members lie
      // whole before the damaged byte, and even so none may be returned.
      EXPECT_TRUE(read.members.empty());
      continue;
    }
    // Only the PackedBytes case gets here. Its headers are intact, so both members are listed, and
    // the damage must stay with the first while the second reads without error.
    ASSERT_EQ(read.members.size(), 2u);
    const test::ReadMember& first = read.members[0];
    EXPECT_TRUE(first.error.starts_with(first.header.path + ": ")) << first.error;
    EXPECT_TRUE(first.bytes.empty());
    EXPECT_EQ(read.members[1].error, "");
  }
}

// Every bit of the headers at the start and the end, and bits spread over
// the packed bytes between: each flip gives the same members or a failure.
TEST(ArjSource, NoFlippedBitGivesOtherMembers) {
  if (const std::string why = test::WhyNoArj(); !why.empty()) GTEST_SKIP() << why;
  const test::ArjFolder folder;
  WriteBoardFolder(folder);
  std::size_t tried = 0, caught = 0, same = 0, other = 0;
  for (const char* method : {"-m0", "-m1", "-m2", "-m3", "-m4"}) {
    SCOPED_TRACE(method);
    const std::string name = std::string("flip") + (method + 2) + ".arj";
    ASSERT_EQ(folder.Run(std::string("a -y ") + method + " ../" + name + " BBS", "in"), 0) << folder.Output();
    const Bytes whole = folder.Read(name);
    const test::ReadArchive intact = ReadArjBytes(whole);
    ASSERT_EQ(intact.failure, "");
    std::vector<std::size_t> bits;
    for (std::size_t bit = 0; bit < 8 * std::min<std::size_t>(whole.size(), 400); ++bit) bits.push_back(bit);
    // One bit in every seventh byte. As 7 is one less than 8, byte % 8 steps down each time, 0 at
    // byte 400, 7 at 407, 6 at 414, so all eight bit positions take their turn. The last 64 bytes
    // are left to the next loop.
    for (std::size_t byte = 400; byte + 64 < whole.size(); byte += 7) bits.push_back(8 * byte + byte % 8);
    for (std::size_t bit = 8 * (whole.size() - 64); bit < 8 * whole.size(); ++bit) bits.push_back(bit);
    for (const std::size_t bit : bits) {
      Bytes damaged = whole;
      damaged[bit / 8] ^= static_cast<std::uint8_t>(1u << bit % 8);
      const test::ReadArchive read = ReadArjBytes(damaged);
      ++tried;
      const bool failed = !read.failure.empty() || std::any_of(read.members.begin(), read.members.end(),
                                                               [](const auto& m) { return !m.error.empty(); });
      if (failed) {
        ++caught;
        continue;
      }
      // The counts are compared first and the loop stops at the first difference, so
      // intact.members is not indexed past its end.
      bool identical = read.members.size() == intact.members.size();
      for (std::size_t i = 0; identical && i < read.members.size(); ++i) {
        identical = read.members[i].header.path == intact.members[i].header.path &&
                    read.members[i].bytes == intact.members[i].bytes;
      }
      if (identical) {
        ++same;
      } else {
        ++other;
        // ADD_FAILURE does not end the test, so each such bit is reported and the totals are still
        // printed.
        ADD_FAILURE() << method << ": bit " << bit << " of " << 8 * whole.size() << " gives other members";
      }
    }
  }
  std::cout << "ARJ member source: " << tried << " flips: " << caught << " caught, " << same << " the same members, "
            << other << " other members\n";
  EXPECT_EQ(other, 0u);
}

// A header as arj writes it: its mark, size, fields and their CRC-32, and
// no extended header.
void PutHeader(Bytes& archive, const Bytes& fields) {
  archive.push_back(0x60);
  archive.push_back(0xEA);
  archive.push_back(static_cast<std::uint8_t>(fields.size()));
  archive.push_back(static_cast<std::uint8_t>(fields.size() >> 8));
  archive.insert(archive.end(), fields.begin(), fields.end());
  // The CRC-32 covers the fields alone, neither the mark nor the size before them, and is stored
  // lowest byte first like the size.
  const std::uint32_t crc = ArjCrc32(fields);
  for (int b = 0; b < 4; ++b) archive.push_back(static_cast<std::uint8_t>(crc >> (8 * b)));
  archive.push_back(0);
  archive.push_back(0);
}

struct BuiltMember {
  std::uint8_t host;
  std::uint8_t fileType;
  std::string name;
  Bytes bytes;  // stored
};

// An archive of stored members, built from field values.
Bytes BuiltArchive(const std::vector<BuiltMember>& members) {
  // Builds the fields of main and member headers alike: 30 fixed bytes, the first of which is
  // their own length, then the name. What is not set stays 0, among it the method at offset 5,
  // which means stored.
  auto fields = [](std::uint8_t host, std::uint8_t fileType, std::uint32_t size, std::uint32_t crc,
                   const std::string& name) {
    // Filled in place: GCC 12 takes an insert after a short list for a copy
    // past its end.
    Bytes fields(30, 0);
    fields[0] = 30;
    fields[1] = 11;
    fields[2] = 1;
    fields[3] = host;
    fields[6] = fileType;
    for (int b = 0; b < 4; ++b) {
      // A stored member takes as many bytes packed as unpacked, so the packed size at 12 and the
      // size at 16 are the same number.
      fields[12 + b] = fields[16 + b] = static_cast<std::uint8_t>(size >> (8 * b));
      fields[20 + b] = static_cast<std::uint8_t>(crc >> (8 * b));
    }
    fields.insert(fields.end(), name.begin(), name.end());
    // One zero ends the name, the other is an empty comment.
    fields.insert(fields.end(), {0, 0});
    return fields;
  };
  Bytes archive;
  PutHeader(archive, fields(0, 2, 0, 0, "BUILT.ARJ"));
  for (const BuiltMember& member : members) {
    PutHeader(archive, fields(member.host, member.fileType, static_cast<std::uint32_t>(member.bytes.size()),
                              ArjCrc32(member.bytes), member.name));
    archive.insert(archive.end(), member.bytes.begin(), member.bytes.end());
  }
  archive.insert(archive.end(), {0x60, 0xEA, 0, 0});
  return archive;
}

// Hosts 0 and 11 have backslashes turned into slashes while host 2 keeps them. The member of file
// type 9 still comes as a regular file with its path, but with a reason in place of its bytes, and
// it does not fail the archive.
TEST(ArjSource, NamesFromDosHostsHaveSlashesAndMembersOfNoFileTypeReadAreNamed) {
  const Bytes area = Of("area records");
  const std::vector<BuiltMember> members = {
      {0, 0, "QBBS\\MSGCFG.DAT", area},    // MS-DOS
      {11, 1, "QBBS\\FILECFG.DAT", area},  // Windows, seven-bit text
      {2, 0, "odd\\name", area},           // Unix, where a backslash is a name's own
      {0, 3, "QBBS", {}},                  // a folder
      {0, 4, "LABEL", {}},                 // a volume label
      {0, 9, "QBBS\\EVENTCFG.DAT", area},
  };
  const test::ReadArchive read = ReadArjBytes(BuiltArchive(members));
  ASSERT_EQ(read.failure, "");
  const struct {
    std::string path;
    MemberKind kind;
    std::string notRead;
    Bytes bytes;
  } expected[] = {
      {"QBBS/MSGCFG.DAT", MemberKind::Regular, "", area},
      {"QBBS/FILECFG.DAT", MemberKind::Regular, "", area},
      {"odd\\name", MemberKind::Regular, "", area},
      {"QBBS", MemberKind::Other, "", {}},
      {"LABEL", MemberKind::Other, "", {}},
      {"QBBS/EVENTCFG.DAT", MemberKind::Regular, "of an unknown file type 9, not read", {}},
  };
  ASSERT_EQ(read.members.size(), std::size(expected));
  for (std::size_t i = 0; i < read.members.size(); ++i) {
    const test::ReadMember& member = read.members[i];
    SCOPED_TRACE(expected[i].path);
    EXPECT_EQ(member.header.path, expected[i].path);
    EXPECT_EQ(member.header.kind, expected[i].kind);
    EXPECT_EQ(member.header.notRead, expected[i].notRead);
    EXPECT_EQ(member.bytes, expected[i].bytes);
    EXPECT_EQ(member.error, expected[i].notRead.empty() ? "" : member.header.path + ": " + expected[i].notRead);
  }
}

// A header of the given size and fields, its CRC-32 after it.
Bytes Header(std::size_t size, std::uint8_t fixed, std::uint8_t fileType, std::size_t total) {
  Bytes fields(size, 0);
  fields[0] = fixed;
  fields[6] = fileType;
  // Filled in place: GCC 12 takes an insert after a short list for a copy
  // past its end.
  Bytes header(std::max(total, 4 + size + 4), 0);
  header[0] = 0x60;
  header[1] = 0xEA;
  header[2] = static_cast<std::uint8_t>(size);
  header[3] = static_cast<std::uint8_t>(size >> 8);
  std::copy(fields.begin(), fields.end(), header.begin() + 4);
  const std::uint32_t crc = ArjCrc32(fields);
  for (std::size_t b = 0; b < 4; ++b) header[4 + size + b] = static_cast<std::uint8_t>(crc >> (8 * b));
  // The header is built whole and brought to its length only now, so that the CRC-32 has room to
  // be written. A total of 11 ends with the file type at 4 + 6 = 10, and a total of 10 is one byte
  // short of it.
  header.resize(total);
  return header;
}

// The change is made to a copy and the CRC-32 is not put right, so a changed field no longer
// matches it. The position must lie within the bytes.
Bytes WithByte(Bytes bytes, std::size_t at, std::uint8_t value) {
  bytes[at] = value;
  return bytes;
}

// A main header with one of its size, fixed fields' size, file type and
// CRC-32 damaged is still ARJ's, and the reader names the damage: a file
// that starts so is never passed over as no archive.
TEST(ArjSignature, IsTheMarkAndAMainHeadersShapeWithAtMostOneFieldDamaged) {
  // Header computes a fitting CRC-32 for whatever it is given, while WithByte changes bytes
  // afterwards. SizeDamaged puts 0xFF into the size's high byte: 0xFF00 + 34 = 65314. TypeDamaged
  // also writes 11 and 1 into bytes 5 and 6, and is accepted where VersionsAndTypeDamaged, with
  // zeros there, is not.
  const struct {
    const char* label;
    Bytes head;
    bool signature;
    const char* damage;  // what reading it then says, where it says something
  } cases[] = {
      {"MainHeader", Header(34, 30, 2, 60), true, nullptr},
      {"LongestHeader", Header(2600, 30, 2, 2610), true, nullptr},
      {"FixedFieldsAsLongAsTheHeader", Header(40, 40, 2, 60), true, nullptr},
      {"MainHeaderCut", Header(34, 30, 2, 11), true, "the main header passes the end of the archive"},
      {"TooShortToShowTheType", Header(34, 30, 2, 10), false, nullptr},
      {"MemberHeader", Header(34, 30, 0, 60), true, "the first header is no main header"},
      {"DirectoryHeader", Header(34, 30, 3, 60), true, "the first header is no main header"},
      {"HeaderTooShort", Header(29, 29, 2, 60), false, nullptr},
      {"HeaderTooLong", Header(2601, 30, 2, 2610), false, nullptr},
      {"FixedFieldsTooShort", Header(34, 29, 2, 60), true, "the main header's fixed fields do not fit in it"},
      {"FixedFieldsPastTheHeader", Header(34, 35, 2, 60), true, "the main header's fixed fields do not fit in it"},
      {"CrcDamaged", WithByte(Header(34, 30, 2, 60), 4 + 34, 0xFF), true, "the main header's CRC-32 does not match"},
      {"VersionsAndTypeDamaged", WithByte(Header(34, 30, 2, 60), 10, 0), false, nullptr},
      {"TypeDamaged", WithByte(WithByte(WithByte(Header(34, 30, 2, 60), 5, 11), 6, 1), 10, 0), true,
       "the main header's CRC-32 does not match"},
      {"SizeDamaged", WithByte(Header(34, 30, 2, 60), 3, 0xFF), true,
       "the main header's size, 65314, is not one of an ARJ header"},
      {"EndMark", {0x60, 0xEA, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false, nullptr},
      {"MarkAlone", {0x60, 0xEA}, false, nullptr},
      {"OtherMark",
       [] {
         Bytes head = Header(34, 30, 2, 60);
         head[1] = 0xEB;
         return head;
       }(),
       false, nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HasArjSignature(c.head), c.signature) << c.label;
    if (c.damage) {
      EXPECT_EQ(ReadArjBytes(c.head).failure, std::string("damaged ARJ archive: ") + c.damage) << c.label;
    }
  }
}

TEST(ArjSignature, RandomBytesAfterTheMarkAreNoSignature) {
  std::size_t taken = 0;
  for (std::uint32_t seed = 0; seed < 2000; ++seed) {
    Bytes head = Random(64, seed);
    head[0] = 0x60;
    head[1] = 0xEA;
    taken += HasArjSignature(head);
  }
  // The size alone would let through about 78 of the 2000, as 2571 of its 65536 values lie from 30
  // to 2600, so the other fields have to turn away nearly all of those. The seeds are fixed, which
  // makes the count the same on every run.
  EXPECT_LE(taken, 1u);
}

}  // namespace
}  // namespace qbbs
