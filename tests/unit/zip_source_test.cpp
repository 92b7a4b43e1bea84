// qbbsconf's own reader of ZIP archives: the table of methods, and the
// members of archives that the real tools write with each method (zip's
// store, deflate and bzip2; 7-Zip's Deflate64, LZMA and xz; the tests' own
// shrink and implode encoders), each beside what unzip (7-Zip, for the
// methods Debian's unzip lacks) unpacks; then the same archives cut and
// damaged, and a member that is passed over left undecoded.
#include <algorithm>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>
#include <zlib.h>

#include <gtest/gtest.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "examples/generator/demo_board.h"
#include "qbbsconf/archive/archive_reader.h"
#include "qbbsconf/archive/zip_directory.h"
#include "qbbsconf/archive/zip_format.h"
#include "qbbsconf/archive/zip_members.h"
#include "qbbsconf/archive/zip_source.h"
#include "tests/support/archive_builder.h"
#include "tests/support/deflate64_samples.h"
#include "tests/support/external_tool.h"
#include "tests/support/member_reading.h"
#include "tests/support/own_zip_samples.h"
#include "tests/support/zip_writer.h"

namespace qbbs {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Board DemoBoard() {
  return {build::DemoConfigFile(), build::DemoMsgAreaFile(), build::DemoFileAreaFile(), build::DemoEventFile()};
}

// The table: each number's name, and whether this build reads it or why not.
TEST(ZipMethodTable, EachMethodIsNamedAndReadOrSaidWhyNot) {
  const bool bzip2 =
#ifdef QBBS_BZIP2
      true;
#else
      false;
#endif
  const bool lzma =
#ifdef QBBS_LZMA
      true;
#else
      false;
#endif
  const std::string notByThisBuild = ", which this build of qbbsconf does not read";
  const struct {
    std::uint16_t method;
    const char* name;
    bool read;
    std::string notRead;
  } cases[] = {
      {0, "stored (method 0)", true, ""},
      {1, "shrink (method 1)", true, ""},
      {2, "reduce (method 2)", false, "compressed with reduce (method 2), not read"},
      {5, "reduce (method 5)", false, "compressed with reduce (method 5), not read"},
      {6, "implode (method 6)", true, ""},
      {7, "method 7", false, "compressed with method 7, not read"},
      {8, "deflate (method 8)", true, ""},
      {9, "Deflate64 (method 9)", true, ""},
      {12, "bzip2 (method 12)", bzip2, bzip2 ? "" : "compressed with bzip2 (method 12)" + notByThisBuild},
      {14, "LZMA (method 14)", lzma, lzma ? "" : "compressed with LZMA (method 14)" + notByThisBuild},
      {93, "zstd (method 93)", false, "compressed with zstd (method 93), not read"},
      {95, "xz (method 95)", lzma, lzma ? "" : "compressed with xz (method 95)" + notByThisBuild},
      {97, "method 97", false, "compressed with method 97, not read"},
      {98, "PPMd (method 98)", false, "compressed with PPMd (method 98), not read"},
      // WinZip's AES is an encryption: such a member is named encrypted.
      {99, "AES (method 99)", false, ""},
      {65535, "method 65535", false, "compressed with method 65535, not read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    EXPECT_EQ(ZipMethodName(c.method), c.name);
    EXPECT_EQ(ReadsZipMethod(c.method), c.read);
    EXPECT_EQ(ZipMethodNotRead(c.method), c.notRead);
  }
  // Each number is in the table once.
  for (const ZipMethod& method : ZipMethods) {
    EXPECT_EQ(std::count_if(std::begin(ZipMethods), std::end(ZipMethods),
                            [&](const ZipMethod& other) { return other.number == method.number; }),
              1)
        << method.number;
  }
}

// How an archive of the demo board and two more files is made.
struct MadeBy {
  const char* name;
  const char* tool;  // "zip", "7zz", or null for the tests' own encoders
  std::vector<std::string> arguments;
  std::uint16_t method;  // of every member
  const char* checker;   // the tool whose unpacking each member is compared with
};

void PrintTo(const MadeBy& c, std::ostream* out) { *out << c.name; }

const std::vector<MadeBy>& MadeByCases() {
  static const std::vector<MadeBy> cases = {
      {"ZipStore", "zip", {"-q", "-X", "-r", "-Z", "store", "a.zip", "BBS"}, 0, "unzip"},
      {"ZipDeflate", "zip", {"-q", "-X", "-r", "-Z", "deflate", "a.zip", "BBS"}, 8, "unzip"},
      {"ZipBzip2", "zip", {"-q", "-X", "-r", "-Z", "bzip2", "a.zip", "BBS"}, 12, "unzip"},
      {"SevenZipDeflate64", "7zz", {"a", "-bd", "-tzip", "-mm=Deflate64", "a.zip", "BBS"}, 9, "unzip"},
      {"SevenZipLzma", "7zz", {"a", "-bd", "-tzip", "-mm=LZMA", "a.zip", "BBS"}, 14, "7zz"},
      {"SevenZipXz", "7zz", {"a", "-bd", "-tzip", "-mm=xz", "a.zip", "BBS"}, 95, "7zz"},
      {"Shrink", nullptr, {}, 1, "unzip"},
      {"Implode8KThreeTrees", nullptr, {}, 6, "unzip"},
  };
  return cases;
}

// The archive in a file, read through its descriptor.
class OpenFile {
 public:
  explicit OpenFile(const fs::path& path) {
#ifdef _WIN32
    fd_ = _open(path.string().c_str(), _O_RDONLY | _O_BINARY);
#else
    fd_ = open(path.c_str(), O_RDONLY);
#endif
  }
  ~OpenFile() {
#ifdef _WIN32
    _close(fd_);
#else
    close(fd_);
#endif
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int Fd() const { return fd_; }

 private:
  int fd_ = -1;
};

class ZipSourceByTool : public ::testing::TestWithParam<MadeBy> {
 protected:
  // The archive made in `folder_`, a.zip; false (the test skipped) where a
  // tool it needs is missing.
  bool Make() {
    const MadeBy& c = GetParam();
    for (const char* tool : {c.tool, c.checker}) {
      if (tool && test::FindOnPath(tool).empty()) {
        skipped_ = std::string("no ") + tool + " on the PATH";
        return false;
      }
    }
    fs::create_directories(folder_.Path() / "BBS");
    files_ = test::EraBoardFiles("BBS");
    const std::string note = "this board's notes, more than once: ";
    Bytes notes;
    for (int i = 0; i < 200; ++i) notes.insert(notes.end(), note.begin(), note.end());
    files_.emplace_back("BBS/SYSOP.TXT", notes);
    for (const auto& [name, bytes] : files_) folder_.Write(name, bytes);
    if (!c.tool) {
      const test::Packing& packing = c.method == 1 ? test::kOwnPackings[0] : test::kOwnPackings[4];
      std::vector<test::ZipMember> members;
      for (const auto& [name, bytes] : files_) members.push_back(test::Packed(packing, name, bytes));
      bytes_ = test::WriteZip(members);
      folder_.Write("a.zip", bytes_);
    } else {
      const test::ToolRun made = test::RunTool(test::FindOnPath(c.tool), c.arguments, folder_.Path());
      EXPECT_EQ(made.status, 0) << made.errors;
      bytes_ = test::ReadWholeFile(folder_.Path() / "a.zip");
    }
    return !bytes_.empty();
  }

  // What the checker unpacks of `member`.
  Bytes Unpacked(const std::string& member) const {
    const bool unzip = std::string(GetParam().checker) == "unzip";
    const test::ToolRun run =
        unzip ? test::RunTool(test::FindOnPath("unzip"), {"-p", "a.zip", member}, folder_.Path())
              : test::RunTool(test::FindOnPath("7zz"), {"x", "-so", "a.zip", member}, folder_.Path());
    EXPECT_EQ(run.status, 0) << member << ": " << run.errors;
    return run.output;
  }

  test::TemporaryFolder folder_;
  std::vector<std::pair<std::string, Bytes>> files_;
  Bytes bytes_;
  std::string skipped_;
};

TEST_P(ZipSourceByTool, EveryMemberIsWhatTheToolUnpacksFromAFileAndFromMemory) {
  if (!Make()) GTEST_SKIP() << skipped_;
  const MadeBy& c = GetParam();
  if (std::string(c.checker) == "unzip") {
    const test::ToolRun tested = test::RunTool(test::FindOnPath("unzip"), {"-t", "-q", "a.zip"}, folder_.Path());
    ASSERT_EQ(tested.status, 0) << "unzip -t finds the archive unsound:\n" << tested.errors;
  }
  if (!ReadsZipMethod(c.method)) GTEST_SKIP() << ZipMethodNotRead(c.method);
  InputReader records(ArchiveInput{-1, bytes_});
  const ZipDirectory directory = ReadZipDirectory(records);
  ASSERT_EQ(directory.problem, "");
  for (const ZipEntry& entry : directory.entries) {
    if (!entry.name.ends_with('/') && entry.size > 0) {
      EXPECT_EQ(entry.method, c.method) << entry.name;
    }
  }
  const OpenFile file(folder_.Path() / "a.zip");
  ASSERT_GE(file.Fd(), 0);
  for (const ArchiveInput& input : {ArchiveInput{file.Fd(), {}}, ArchiveInput{-1, bytes_}}) {
    SCOPED_TRACE(input.fd < 0 ? "from memory" : "from the file");
    std::string failure;
    const std::unique_ptr<MemberSource> source = OpenZipSource(input, failure);
    ASSERT_NE(source, nullptr) << failure;
    const test::ReadArchive read = test::ReadEveryMember(*source, 1000);
    ASSERT_EQ(read.failure, "");
    std::size_t files = 0;
    for (const test::ReadMember& member : read.members) {
      SCOPED_TRACE(member.header.path);
      if (member.header.kind != MemberKind::Regular) continue;
      ++files;
      EXPECT_EQ(member.error, "");
      EXPECT_TRUE(member.bytes == Unpacked(member.header.path));
      const auto file = std::find_if(files_.begin(), files_.end(),
                                     [&](const auto& each) { return each.first == member.header.path; });
      ASSERT_NE(file, files_.end());
      EXPECT_TRUE(member.bytes == file->second);
    }
    EXPECT_EQ(files, files_.size());
  }
  const ArchiveContents contents = ReadArchiveBytes(bytes_);
  ASSERT_EQ(contents.failure, "");
  ASSERT_EQ(contents.boards.size(), 1u);
  EXPECT_EQ(contents.boards[0].board, DemoBoard());
}

// Cut at offsets through the archive, or a byte flipped at offsets through
// each member's packed bytes: a failure or a problem named, never another
// board.
TEST_P(ZipSourceByTool, ACutOrDamagedCopyIsNamedNeverAnotherBoard) {
  if (!Make()) GTEST_SKIP() << skipped_;
  if (!ReadsZipMethod(GetParam().method)) GTEST_SKIP() << ZipMethodNotRead(GetParam().method);
  InputReader records(ArchiveInput{-1, bytes_});
  const ZipDirectory directory = ReadZipDirectory(records);
  ASSERT_EQ(directory.problem, "");
  struct Copy {
    std::string what;
    Bytes bytes;
  };
  std::vector<Copy> copies;
  for (const std::size_t keep :
       {std::size_t{30}, bytes_.size() / 3, bytes_.size() / 2, bytes_.size() - 23, bytes_.size() - 1}) {
    copies.push_back({"cut to " + std::to_string(keep) + " bytes", Bytes(bytes_.begin(), bytes_.begin() + keep)});
  }
  for (const ZipEntry& entry : directory.entries) {
    if (entry.packedSize == 0 || !std::string_view(entry.name).ends_with(".DAT")) continue;
    for (const std::uint64_t at :
         {entry.dataAt, entry.dataAt + entry.packedSize / 2, entry.dataAt + entry.packedSize - 1}) {
      Bytes damaged = bytes_;
      damaged[static_cast<std::size_t>(at)] ^= 0x55;
      copies.push_back({entry.name + " flipped at byte " + std::to_string(at), std::move(damaged)});
    }
  }
  for (const Copy& copy : copies) {
    SCOPED_TRACE(copy.what);
    const ArchiveContents contents = ReadArchiveBytes(copy.bytes);
    EXPECT_TRUE(contents.isArchive);
    const bool named = !contents.failure.empty() || !contents.problems.empty();
    const bool trueBoard = contents.boards.size() == 1 && contents.boards[0].board == DemoBoard();
    EXPECT_TRUE(named || trueBoard) << "no word, and " << contents.boards.size() << " boards";
    if (!named) continue;
    EXPECT_TRUE(contents.boards.empty() || trueBoard);
  }
}

INSTANTIATE_TEST_SUITE_P(Tools, ZipSourceByTool, ::testing::ValuesIn(MadeByCases()),
                         [](const auto& info) { return std::string(info.param.name); });

std::vector<test::Member> BoardMembers(const std::string& folder) {
  std::vector<test::Member> members;
  for (const build::BoardFile& file : build::DemoBoardFiles())
    members.push_back({folder + "/" + file.name, file.bytes});
  return members;
}

// A member that is neither a board file nor an archive is passed over by
// its packed size: 300 MiB of zeros would pass the limit on decoded bytes,
// and a CRC-32 that fails would be damage, were the member decoded to its
// end.
TEST(ZipSourceSkip, AMemberPassedOverIsNotDecoded) {
  std::vector<test::Member> members = BoardMembers("QBBS");
  members.push_back({"zeros.bin", {}, std::uint64_t{300} << 20});
  Bytes zip = test::ArchiveOf(test::ArchiveFormat::Zip, members);
  const ArchiveContents big = ReadArchiveBytes(zip);
  EXPECT_EQ(big.failure, "");
  ASSERT_EQ(big.boards.size(), 1u);
  EXPECT_EQ(big.boards[0].board, DemoBoard());

  // The CRC-32 of the notes, in the central directory, made wrong.
  const std::string text(200000, 'n');
  members = BoardMembers("QBBS");
  members.push_back({"QBBS/NOTES.TXT", Bytes(text.begin(), text.end())});
  zip = test::ArchiveOf(test::ArchiveFormat::Zip, members);
  InputReader records(ArchiveInput{-1, zip});
  const ZipDirectory directory = ReadZipDirectory(records);
  ASSERT_EQ(directory.problem, "");
  const std::string name = "QBBS/NOTES.TXT";
  const auto central = std::find_end(zip.begin(), zip.end(), name.begin(), name.end());
  ASSERT_NE(central, zip.end());
  zip[static_cast<std::size_t>(central - zip.begin()) - 46 + 16] ^= 1;
  const ArchiveContents passed = ReadArchiveBytes(zip);
  EXPECT_EQ(passed.failure, "");
  ASSERT_EQ(passed.boards.size(), 1u) << passed.failure;
  EXPECT_EQ(passed.boards[0].board, DemoBoard());

  // The same member read, as a board file is: its CRC-32 fails.
  InputReader damaged(ArchiveInput{-1, zip});
  const ZipDirectory again = ReadZipDirectory(damaged);
  const auto notes = std::find_if(again.entries.begin(), again.entries.end(),
                                  [&](const ZipEntry& entry) { return entry.name == name; });
  ASSERT_NE(notes, again.entries.end());
  EXPECT_EQ(UnpackZipMember(damaged, again, *notes).problem, "damaged, deflate (method 8): its CRC-32 does not match");
}

// Where a ZIP is found: by its first local header; after a
// self-extracting program's code, by its end record; not in a tar whose
// last member is a ZIP, which stays a tar; and under gzip, read as a
// stream.
TEST(ZipSourceBids, AZipIsFoundAfterAProgramButNotInsideATar) {
  const Bytes zip = test::ArchiveOf(test::ArchiveFormat::Zip, BoardMembers("QBBS"));
  Bytes program(5000, 0x90);
  program[0] = 'M';
  program[1] = 'Z';
  Bytes prefixed = program;
  prefixed.insert(prefixed.end(), zip.begin(), zip.end());
  const ArchiveContents selfExtracting = ReadArchiveBytes(prefixed);
  ASSERT_EQ(selfExtracting.failure, "");
  ASSERT_EQ(selfExtracting.boards.size(), 1u);
  EXPECT_EQ(selfExtracting.boards[0].inside, std::vector<std::string>{"QBBS"});

  // Stored with no padding after it: the tar's end blocks follow the ZIP.
  Bytes padded = zip;
  padded.resize((padded.size() + 511) / 512 * 512, 0);
  const ArchiveContents inTar = ReadArchiveBytes(test::ArchiveOf(test::ArchiveFormat::Tar, {{"board.zip", padded}}));
  ASSERT_EQ(inTar.failure, "");
  ASSERT_EQ(inTar.boards.size(), 1u);
  EXPECT_EQ(inTar.boards[0].inside, (std::vector<std::string>{"board.zip", "QBBS"}));

  std::vector<std::uint8_t> gzipped(compressBound(zip.size()) + 64);
  z_stream z{};
  ASSERT_EQ(deflateInit2(&z, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  z.next_in = const_cast<Bytef*>(zip.data());
  z.avail_in = static_cast<uInt>(zip.size());
  z.next_out = gzipped.data();
  z.avail_out = static_cast<uInt>(gzipped.size());
  ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  gzipped.resize(z.total_out);
  deflateEnd(&z);
  const ArchiveContents compressed = ReadArchiveBytes(gzipped);
  ASSERT_EQ(compressed.failure, "");
  ASSERT_EQ(compressed.boards.size(), 1u);
  EXPECT_EQ(compressed.boards[0].board, DemoBoard());
}

}  // namespace
}  // namespace qbbs
