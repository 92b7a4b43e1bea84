// A file that holds only a part of an archive, told by the archive's own
// records: the part of a multi-volume set, or an archive cut short. The
// records are laid out here field by field as the formats describe them;
// the tests that run qbbsconf take the same parts from the real tools.
#include "qbbsconf/archive/archive_extent.h"

#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>
#include <zlib.h>

#include <gtest/gtest.h>

#include "tests/support/external_tool.h"

namespace qbbs {
namespace {

using Bytes = std::vector<std::uint8_t>;

void PutLittleEndian(Bytes& bytes, std::size_t at, std::uint64_t value, std::size_t size) {
  if (bytes.size() < at + size) bytes.resize(at + size);
  for (std::size_t i = 0; i < size; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Byte by byte: GCC 12 at -O3 takes the copy of an empty text to the end
// of the bytes for one past it.
void PutText(Bytes& bytes, std::size_t at, const std::string& text) {
  if (bytes.size() < at + text.size()) bytes.resize(at + text.size());
  for (std::size_t i = 0; i < text.size(); ++i) bytes[at + i] = static_cast<std::uint8_t>(text[i]);
}

// A 7z file of `size` bytes whose start header puts the header at `offset`
// after it, `length` bytes long; `crcHolds` false spoils the header's CRC.
Bytes SevenZip(std::size_t size, std::uint64_t offset, std::uint64_t length, bool crcHolds = true) {
  Bytes bytes(size, 0x5a);
  PutText(bytes, 0, std::string("7z\xbc\xaf\x27\x1c\x00\x04", 8));
  PutLittleEndian(bytes, 12, offset, 8);
  PutLittleEndian(bytes, 20, length, 8);
  PutLittleEndian(bytes, 8, crc32(0, bytes.data() + 12, 20) ^ (crcHolds ? 0 : 1), 4);
  return bytes;
}

// A ZIP's end of central directory record on disk `disk`, with a comment.
Bytes ZipEnd(std::uint16_t disk, const std::string& comment = "") {
  Bytes bytes;
  PutText(bytes, 0, "PK\x05\x06");
  PutLittleEndian(bytes, 4, disk, 2);
  PutLittleEndian(bytes, 6, disk, 2);
  PutLittleEndian(bytes, 20, comment.size(), 2);
  PutText(bytes, 22, comment);
  return bytes;
}

Bytes Joined(Bytes first, const Bytes& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

Bytes LocalHeader() { return Bytes{'P', 'K', 3, 4, 20, 0, 0, 0, 8, 0, 1, 2, 3, 4}; }

// An ISO 9660 image's start up to its primary volume descriptor, declaring
// `blocks` of 2048 bytes.
Bytes Iso(std::size_t size, std::uint32_t blocks) {
  Bytes bytes(size, 0);
  PutText(bytes, 32768,
          "\x01"
          "CD001\x01");
  PutLittleEndian(bytes, 32768 + 80, blocks, 4);
  PutLittleEndian(bytes, 32768 + 128, 2048, 2);
  bytes.resize(size);
  return bytes;
}

// A cabinet's header: its declared size, its flags and its number in a set.
Bytes Cabinet(std::size_t size, std::uint32_t declared, std::uint16_t flags, std::uint16_t number) {
  Bytes bytes(std::max<std::size_t>(size, 36), 0);
  PutText(bytes, 0, "MSCF");
  PutLittleEndian(bytes, 8, declared, 4);
  PutLittleEndian(bytes, 24, 0x0103, 2);
  PutLittleEndian(bytes, 30, flags, 2);
  PutLittleEndian(bytes, 34, number, 2);
  bytes.resize(size);
  return bytes;
}

struct ExtentCase {
  const char* what;
  Bytes bytes;
  std::optional<std::string> found;
};

std::vector<ExtentCase> ExtentCases() {
  const std::string firstPart = "part 1 of a multi-volume archive: not read";
  const Bytes longComment = Joined(LocalHeader(), ZipEnd(0, std::string(65535, 'c')));
  Bytes commentCut = Joined(LocalHeader(), ZipEnd(3, "xy"));
  commentCut.pop_back();
  return {
      {"a 7z whose header lies past its end", SevenZip(20480, 40000, 100), firstPart + " (or an archive cut short)"},
      {"a 7z whose header ends one byte past its end", SevenZip(1000, 900, 69),
       firstPart + " (or an archive cut short)"},
      {"a 7z whose header ends at its end", SevenZip(1000, 900, 68), std::nullopt},
      {"a 7z whose start header is damaged", SevenZip(20480, 40000, 100, false), std::nullopt},
      {"a 7z whose header's length would wrap around", SevenZip(1000, 900, ~std::uint64_t{0}),
       firstPart + " (or an archive cut short)"},
      {"the first part of a split ZIP", Joined(Bytes{'P', 'K', 7, 8}, LocalHeader()), firstPart},
      {"the last part of a split ZIP, on disk 3", Joined(Bytes(100, 0x33), ZipEnd(3)),
       "part 4, the last, of a multi-volume archive: not read"},
      {"the same after a comment", Joined(Bytes(100, 0x33), ZipEnd(1, "made by zip")),
       "part 2, the last, of a multi-volume archive: not read"},
      {"a whole ZIP", Joined(LocalHeader(), ZipEnd(0)), std::nullopt},
      {"a whole ZIP with the longest comment", longComment, std::nullopt},
      {"a ZIP64's disk number, kept in its own records", Joined(LocalHeader(), ZipEnd(0xffff)), std::nullopt},
      // XMODEM filled a download's last block of 128 bytes with 0x1A, as
      // other transfers did with zero bytes: unzip reads such a ZIP.
      {"a whole ZIP padded with 0x1A", Joined(Joined(LocalHeader(), ZipEnd(0)), Bytes(90, 0x1a)), std::nullopt},
      {"a whole ZIP padded with zero bytes", Joined(Joined(LocalHeader(), ZipEnd(0)), Bytes(1023, 0)), std::nullopt},
      {"the last part of a split ZIP, padded", Joined(Joined(Bytes(100, 0x33), ZipEnd(3)), Bytes(5, 0x1a)),
       "part 4, the last, of a multi-volume archive: not read"},
      {"a ZIP followed by other bytes", Joined(Joined(LocalHeader(), ZipEnd(0)), Bytes(90, 0x41)),
       "cut short: the end of its central directory is missing"},
      {"a ZIP cut inside its central directory", Joined(LocalHeader(), Bytes{'P', 'K', 1, 2, 30, 0}),
       "cut short: the end of its central directory is missing"},
      {"an end record whose comment runs past the end", commentCut,
       "cut short: the end of its central directory is missing"},
      {"an ISO image cut short", Iso(40000, 224),
       "cut short: 40000 bytes of the 458752 its volume descriptor declares"},
      {"a whole ISO image", Iso(224 * 2048, 224), std::nullopt},
      {"a cabinet cut short", Cabinet(5000, 9000, 0, 0), "cut short: 5000 bytes of the 9000 its header declares"},
      {"a whole cabinet", Cabinet(9000, 9000, 0, 0), std::nullopt},
      {"the second cabinet of a set", Cabinet(9000, 9000, 3, 1), "part 2 of a multi-volume archive: not read"},
      {"bytes of no archive", Bytes(5000, 0x41), std::nullopt},
      {"nothing", {}, std::nullopt},
  };
}

// From bytes in memory, as an archive inside an archive is read, and from
// a file, whose last bytes are read apart from its first.
TEST(ArchiveExtent, APartOrACutArchiveIsToldFromItsOwnRecords) {
  const test::TemporaryFolder folder;
  for (const ExtentCase& c : ExtentCases()) {
    const ArchiveInput bytes{-1, c.bytes};
    EXPECT_EQ(PartialArchiveOf(bytes, HeadOf(bytes)), c.found) << c.what;
    const int fd = open(folder.Write("archive", c.bytes).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const ArchiveInput file{fd, {}};
    EXPECT_EQ(PartialArchiveOf(file, HeadOf(file)), c.found) << c.what << ", from a file";
    close(fd);
  }
}

// An ARJ archive that arj made of one file, its first member's flags given
// the mark of one continued from the volume before: with its header's
// CRC-32 made to hold it is the last volume of a set, with the CRC-32 left
// failing it is damage, which the listing names, and no part.
TEST(ArchiveExtent, AnArjMemberContinuedFromAVolumeBeforeIsOneOnlyWhereItsHeaderHolds) {
  const std::filesystem::path arj = test::FindOnPath("arj");
  if (arj.empty()) GTEST_SKIP() << "no arj on the PATH";
  const test::TemporaryFolder folder;
  folder.Write("A.TXT", Bytes{'h', 'i', '\n'});
  ASSERT_EQ(test::RunTool(arj, {"a", "X.ARJ", "A.TXT"}, folder.Path()).status, 0);
  Bytes archive;
  {
    const int fd = open((folder.Path() / "X.ARJ").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    archive.resize(4096);
    const ssize_t got = read(fd, archive.data(), archive.size());
    close(fd);
    ASSERT_GT(got, 0);
    archive.resize(static_cast<std::size_t>(got));
  }
  const std::size_t member =
      4 + (archive[2] | archive[3] << 8) + 4 + 2;  // past the main header and its end of extended headers
  const std::size_t size = archive[member + 2] | archive[member + 3] << 8;
  ASSERT_EQ(PartialArchiveOf(ArchiveEnds{archive, archive, archive.size()}), std::nullopt);
  archive[member + 8] |= 0x08;
  EXPECT_EQ(PartialArchiveOf(ArchiveEnds{archive, archive, archive.size()}), std::nullopt);
  PutLittleEndian(archive, member + 4 + size, crc32(0, archive.data() + member + 4, static_cast<unsigned>(size)), 4);
  EXPECT_EQ(PartialArchiveOf(ArchiveEnds{archive, archive, archive.size()}),
            "the last part of a multi-volume archive: not read");
}

}  // namespace
}  // namespace qbbs
