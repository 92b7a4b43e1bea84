// ZIP members of PKZIP 1's methods and of Deflate64, read from the archive's
// own records by qbbsconf's own decoders: packed by the tests' encoders
// (shrink, implode) into archives that Info-ZIP's unzip must find sound, and
// by 7-Zip (Deflate64); each member beside what unzip extracts, then with
// its records and bytes damaged.
#include <algorithm>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <random>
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
#include "qbbsconf/archive/zip_directory.h"
#include "qbbsconf/archive/zip_format.h"
#include "qbbsconf/archive/zip_members.h"
#include "tests/support/deflate64_samples.h"
#include "tests/support/external_tool.h"
#include "tests/support/own_zip_samples.h"
#include "tests/support/shrink_encoder.h"
#include "tests/support/zip_writer.h"

namespace qbbs {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

using test::kOwnPackings;
using test::Packed;
using test::Packing;

std::vector<std::pair<std::string, Bytes>> Samples() { return test::EraBoardFiles("BBS"); }

// An archive written into a folder of its own, which unzip must find sound
// before anything here reads it.
struct TestedArchive {
  test::TemporaryFolder folder;
  fs::path unzip = test::FindOnPath("unzip");
  Bytes bytes;

  bool Write(const std::vector<test::ZipMember>& members) { return Write(test::WriteZip(members)); }
  bool Write(Bytes archive) {
    bytes = std::move(archive);
    folder.Write("a.zip", bytes);
    const test::ToolRun run = test::RunTool(unzip, {"-t", "-q", "a.zip"}, folder.Path());
    EXPECT_EQ(run.status, 0) << "unzip -t finds the archive unsound:\n" << run.errors;
    return run.status == 0;
  }
  Bytes Unzipped(const std::string& member) const {
    const test::ToolRun run = test::RunTool(unzip, {"-p", "a.zip", member}, folder.Path());
    EXPECT_EQ(run.status, 0) << "unzip -p " << member << ":\n" << run.errors;
    return run.output;
  }
};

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

// Every member the directory lists, in its order, unpacked.
std::vector<Unpacked> UnpackAll(const ArchiveInput& archive, std::string* problem = nullptr) {
  InputReader input(archive);
  const ZipDirectory directory = ReadZipDirectory(input);
  if (problem) *problem = directory.problem;
  std::vector<Unpacked> unpacked;
  for (const ZipEntry& entry : directory.entries) unpacked.push_back(UnpackZipMember(input, directory, entry));
  return unpacked;
}

std::string Text(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

class OwnMethods : public ::testing::TestWithParam<Packing> {};

TEST_P(OwnMethods, EveryMemberIsWhatUnzipExtractsFromAFileAndFromMemory) {
  TestedArchive archive;
  if (archive.unzip.empty()) GTEST_SKIP() << "no unzip on the PATH";
  const auto samples = Samples();
  std::vector<test::ZipMember> members;
  for (const auto& [name, bytes] : samples) members.push_back(Packed(GetParam(), name, bytes));
  ASSERT_TRUE(archive.Write(members));
  const OpenFile file(archive.folder.Path() / "a.zip");
  ASSERT_GE(file.Fd(), 0);
  for (const ArchiveInput& input : {ArchiveInput{file.Fd(), {}}, ArchiveInput{-1, archive.bytes}}) {
    SCOPED_TRACE(input.fd < 0 ? "from memory" : "from the file");
    std::string problem;
    const std::vector<Unpacked> unpacked = UnpackAll(input, &problem);
    ASSERT_EQ(problem, "");
    ASSERT_EQ(unpacked.size(), samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
      SCOPED_TRACE(samples[i].first);
      ASSERT_EQ(unpacked[i].problem, "");
      EXPECT_TRUE(unpacked[i].bytes == archive.Unzipped(samples[i].first));
      EXPECT_TRUE(unpacked[i].bytes == samples[i].second);
    }
  }
}

// The samples reach what they are there for: shrink's largest codes and
// partial clears.
TEST(OwnMethodSamples, ReachShrinksLargestCodesAndPartialClears) {
  const auto samples = Samples();
  int clears = 0, largest = 0;
  for (const auto& sample : samples) {
    const test::Shrunk shrunk = test::Shrink(sample.second);
    clears += shrunk.partialClears;
    largest = std::max(largest, shrunk.largestCodeSize);
  }
  EXPECT_EQ(largest, 13);
  EXPECT_GT(clears, 0);
}

// Single bits flipped in each member's packed bytes: a problem, or (a bit
// the stream does not use) the member's own bytes; never other bytes.
TEST_P(OwnMethods, AFlippedBitInAMembersBytesGivesAProblemOrTheTrueBytes) {
  const auto samples = Samples();
  std::vector<test::ZipMember> members;
  for (const auto& [name, bytes] : samples) members.push_back(Packed(GetParam(), name, bytes));
  const Bytes whole = test::WriteZip(members);
  std::size_t tried = 0, caught = 0, wrong = 0, at = 0;
  for (const test::ZipMember& member : members) {
    at += 30 + member.name.size();
    const std::size_t bits = member.packed.size() * 8;
    for (std::size_t n = 0; bits > 0 && n < 120; ++n) {
      const std::size_t bit = bits <= 120 ? n % bits : bits * n / 120;
      Bytes damaged = whole;
      damaged[at + bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
      InputReader input(ArchiveInput{-1, damaged});
      const ZipDirectory directory = ReadZipDirectory(input);
      ASSERT_EQ(directory.problem, "");
      const auto entry = std::find_if(directory.entries.begin(), directory.entries.end(),
                                      [&](const ZipEntry& e) { return e.localHeader == at - 30 - member.name.size(); });
      ASSERT_NE(entry, directory.entries.end());
      const Unpacked unpacked = UnpackZipMember(input, directory, *entry);
      ++tried;
      if (!unpacked.Ok()) {
        ++caught;
        EXPECT_TRUE(unpacked.problem.starts_with("damaged, ")) << unpacked.problem;
      } else if (unpacked.bytes != member.bytes) {
        ++wrong;
        ADD_FAILURE() << member.name << ": bit " << bit << " gives other bytes and no problem";
      }
    }
    at += member.packed.size();
  }
  std::cout << GetParam().name << ": " << tried << " flips, " << caught << " caught, " << wrong << " wrong bytes\n";
  EXPECT_EQ(wrong, 0u);
  EXPECT_GT(caught, tried / 2);
}

INSTANTIATE_TEST_SUITE_P(Packings, OwnMethods, ::testing::ValuesIn(kOwnPackings),
                         [](const auto& info) { return std::string(info.param.name); });

// Deflate64 as 7-Zip packs it, beside unzip, and damaged.
TEST(OwnMethodsDeflate64, EveryMemberOf7ZipIsWhatUnzipExtractsAndAFlippedBitIsCaught) {
  const fs::path sevenZip = test::FindOnPath("7zz");
  TestedArchive archive;
  if (sevenZip.empty()) GTEST_SKIP() << "no 7zz on the PATH";
  if (archive.unzip.empty()) GTEST_SKIP() << "no unzip on the PATH";
  auto files = test::Deflate64SampleFiles(8);
  for (const build::BoardFile& file : build::DemoBoardFiles()) files.emplace_back(file.name, file.bytes);
  const auto stored = test::PackDeflate64(sevenZip.string(), archive.folder.Path(), files);
  ASSERT_EQ(stored.size(), files.size());
  const Bytes whole = test::ReadWholeFile(archive.folder.Path() / "a.zip");
  std::string problem;
  const std::vector<Unpacked> unpacked = UnpackAll({-1, whole}, &problem);
  ASSERT_EQ(problem, "");
  ASSERT_EQ(unpacked.size(), files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(stored[i].name);
    EXPECT_EQ(stored[i].method, 9u);
    ASSERT_EQ(unpacked[i].problem, "");
    EXPECT_TRUE(unpacked[i].bytes == archive.Unzipped(stored[i].name));
  }

  std::mt19937 random(29);
  std::size_t tried = 0, caught = 0, wrong = 0;
  InputReader intact(ArchiveInput{-1, whole});
  const ZipDirectory directory = ReadZipDirectory(intact);
  for (std::size_t i = 0; i < directory.entries.size(); ++i) {
    const ZipEntry& entry = directory.entries[i];
    const std::size_t dataAt = entry.localHeader + 30 + whole[entry.localHeader + 26] + whole[entry.localHeader + 28];
    for (int n = 0; n < 60 && entry.packedSize > 0; ++n) {
      Bytes damaged = whole;
      const std::size_t bit = random() % (entry.packedSize * 8);
      damaged[dataAt + bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
      InputReader input(ArchiveInput{-1, damaged});
      const Unpacked got = UnpackZipMember(input, directory, entry);
      ++tried;
      if (!got.Ok()) {
        ++caught;
      } else if (got.bytes != unpacked[i].bytes) {
        ++wrong;
        ADD_FAILURE() << stored[i].name << ": bit " << bit << " gives other bytes and no problem";
      }
    }
  }
  std::cout << "Deflate64: " << tried << " flips, " << caught << " caught, " << wrong << " wrong bytes\n";
  EXPECT_EQ(wrong, 0u);
}

// A deflated and a stored member beside a shrunk one: each unpacked by the
// decoder its method names in the table, the deflated one by zlib.
TEST(OwnMethodsMixed, EachMemberIsUnpackedByTheDecoderOfItsMethod) {
  TestedArchive archive;
  if (archive.unzip.empty()) GTEST_SKIP() << "no unzip on the PATH";
  const Bytes text = Bytes(3000, 'q');
  Bytes deflated(compressBound(text.size()));
  z_stream stream{};
  ASSERT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  stream.next_in = const_cast<Bytef*>(text.data());
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = deflated.data();
  stream.avail_out = static_cast<uInt>(deflated.size());
  ASSERT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  deflated.resize(stream.total_out);
  deflateEnd(&stream);
  const Bytes config = build::DemoConfigFile();
  ASSERT_TRUE(archive.Write({{"DEFLATED.TXT", text, 8, 0, deflated},
                             {"STORED.TXT", text, 0, 0, text},
                             Packed(kOwnPackings[0], "QUICKCFG.DAT", config)}));
  InputReader input(ArchiveInput{-1, archive.bytes});
  const ZipDirectory directory = ReadZipDirectory(input);
  ASSERT_EQ(directory.problem, "");
  ASSERT_EQ(directory.entries.size(), 3u);
  const std::size_t shrunkAt = 30 + 12 + deflated.size() + 30 + 10 + text.size();
  EXPECT_EQ(directory.entries[2].localHeader, shrunkAt);
  for (const std::size_t i : {0, 1}) {
    SCOPED_TRACE(directory.entries[i].name);
    const Unpacked unpacked = UnpackZipMember(input, directory, directory.entries[i]);
    EXPECT_EQ(unpacked.problem, "");
    EXPECT_TRUE(unpacked.bytes == text);
  }
  EXPECT_TRUE(UnpackZipMember(input, directory, directory.entries[2]).bytes == config);
}

TEST(OwnMethodsNamed, MethodsNotReadHereAreNamed) {
  const struct {
    std::uint16_t method;
    const char* problem;
  } cases[] = {
      {2, "compressed with reduce (method 2), not read"}, {3, "compressed with reduce (method 3), not read"},
      {4, "compressed with reduce (method 4), not read"}, {5, "compressed with reduce (method 5), not read"},
      {7, "compressed with method 7, not read"},          {20, "compressed with method 20, not read"},
      {97, "compressed with method 97, not read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    const Bytes zip = test::WriteZip({{"MSGCFG.DAT", build::DemoMsgAreaFile(), c.method, 0, {1, 2, 3, 4}}});
    const std::vector<Unpacked> unpacked = UnpackAll({-1, zip});
    ASSERT_EQ(unpacked.size(), 1u);
    EXPECT_EQ(unpacked[0].problem, c.problem);
    EXPECT_FALSE(ReadsZipMethod(c.method));
  }
}

// Each bit of a name flipped, in the local header and in the central
// directory: the two differ, which is damage, whichever one a reader
// trusts.
TEST(OwnMethodsRecords, ALocalHeaderThatNamesItsMemberOtherwiseThanTheDirectoryIsDamage) {
  const std::string name = "BBS/MSGCFG.DAT";
  const Bytes zip = test::WriteZip({{"BBS/README.TXT", {'h', 'i'}, 0, 0, {'h', 'i'}},
                                    {name, build::DemoMsgAreaFile(), 0, 0, build::DemoMsgAreaFile()}});
  const std::size_t local = 30 + 14 + 2;
  const std::size_t central = zip.size() - 22 - (46 + name.size());
  ASSERT_EQ(Text(Bytes(zip.begin() + local + 30, zip.begin() + local + 30 + name.size())), name);
  ASSERT_EQ(Text(Bytes(zip.begin() + central + 46, zip.begin() + central + 46 + name.size())), name);
  std::size_t tried = 0, caught = 0;
  for (const std::size_t at : {local + 30, central + 46}) {
    for (std::size_t bit = 0; bit < name.size() * 8; ++bit) {
      Bytes damaged = zip;
      damaged[at + bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
      InputReader input(ArchiveInput{-1, damaged});
      const std::string problem = ReadZipDirectory(input).problem;
      ++tried;
      if (problem.find("names its member") != std::string::npos) ++caught;
    }
  }
  std::cout << "names: " << tried << " flips, " << caught << " caught\n";
  EXPECT_EQ(caught, tried);

  Bytes renamed = zip;
  renamed[local + 30 + 4] = 'N';
  InputReader input(ArchiveInput{-1, renamed});
  EXPECT_EQ(ReadZipDirectory(input).problem, "the local header at byte " + std::to_string(local) +
                                                 " names its member \"BBS/NSGCFG.DAT\", the central directory "
                                                 "\"BBS/MSGCFG.DAT\"");
}

// Bytes before the archive (a self-extracting program) and the ZIP64 end
// records: the members are found all the same.
Bytes AsZip64(const Bytes& zip) {
  const auto little = [&](std::size_t at, int size) {
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | zip[at + static_cast<std::size_t>(i)];
    return value;
  };
  const auto put = [](Bytes& out, std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  };
  const std::size_t end = zip.size() - 22;
  const std::size_t start = static_cast<std::size_t>(little(end + 16, 4));
  const std::uint64_t entries = little(end + 10, 2);
  Bytes out(zip.begin(), zip.begin() + static_cast<std::ptrdiff_t>(start));
  for (std::size_t at = start; at < end;) {
    const std::size_t nameSize = static_cast<std::size_t>(little(at + 28, 2));
    out.insert(out.end(), zip.begin() + static_cast<std::ptrdiff_t>(at),
               zip.begin() + static_cast<std::ptrdiff_t>(at) + 20);
    put(out, 0xffffffff, 4);
    put(out, 0xffffffff, 4);
    put(out, nameSize, 2);
    put(out, 28, 2);
    out.insert(out.end(), zip.begin() + static_cast<std::ptrdiff_t>(at) + 32,
               zip.begin() + static_cast<std::ptrdiff_t>(at) + 42);
    put(out, 0xffffffff, 4);
    out.insert(out.end(), zip.begin() + static_cast<std::ptrdiff_t>(at) + 46,
               zip.begin() + static_cast<std::ptrdiff_t>(at + 46 + nameSize));
    put(out, 1, 2);
    put(out, 24, 2);
    put(out, little(at + 24, 4), 8);
    put(out, little(at + 20, 4), 8);
    put(out, little(at + 42, 4), 8);
    at += 46 + nameSize;
  }
  const std::size_t directorySize = out.size() - start, record = out.size();
  put(out, 0x06064b50, 4);
  put(out, 44, 8);
  put(out, 45, 2);
  put(out, 45, 2);
  put(out, 0, 8);
  put(out, entries, 8);
  put(out, entries, 8);
  put(out, directorySize, 8);
  put(out, start, 8);
  put(out, 0x07064b50, 4);
  put(out, 0, 4);
  put(out, record, 8);
  put(out, 1, 4);
  put(out, 0x06054b50, 4);
  put(out, 0xffffffff, 4);
  put(out, 0xffffffff, 4);
  put(out, 0xffffffff, 4);
  put(out, 0xffffffff, 4);
  put(out, 0, 2);
  return out;
}

TEST(OwnMethodsRecords, ASelfExtractingPrefixAndZip64RecordsAreRead) {
  TestedArchive archive;
  if (archive.unzip.empty()) GTEST_SKIP() << "no unzip on the PATH";
  const Bytes config = build::DemoConfigFile(), events = build::DemoEventFile();
  const Bytes zip = test::WriteZip(
      {Packed(kOwnPackings[0], "QUICKCFG.DAT", config), Packed(kOwnPackings[4], "EVENTCFG.DAT", events)});
  Bytes prefixed(4000, 0x90);
  prefixed[0] = 'M';
  prefixed[1] = 'Z';
  prefixed.insert(prefixed.end(), zip.begin(), zip.end());
  const Bytes zip64 = AsZip64(zip);
  ASSERT_TRUE(archive.Write(zip64));
  Bytes zip64Prefixed(prefixed.begin(), prefixed.begin() + 4000);
  zip64Prefixed.insert(zip64Prefixed.end(), zip64.begin(), zip64.end());
  for (const Bytes* bytes : std::initializer_list<const Bytes*>{&prefixed, &zip64, &zip64Prefixed}) {
    SCOPED_TRACE(bytes == &prefixed ? "prefixed" : bytes == &zip64 ? "ZIP64" : "ZIP64, prefixed");
    std::string problem;
    const std::vector<Unpacked> unpacked = UnpackAll({-1, *bytes}, &problem);
    ASSERT_EQ(problem, "");
    ASSERT_EQ(unpacked.size(), 2u);
    EXPECT_TRUE(unpacked[0].bytes == config) << unpacked[0].problem;
    EXPECT_TRUE(unpacked[1].bytes == events) << unpacked[1].problem;
  }
}

// Records cut or pointing astray: the problem says which and where, and
// nothing is unpacked.
TEST(OwnMethodsRecords, DamagedRecordsAreNamed) {
  const Bytes config = build::DemoConfigFile();
  const test::ZipMember member = Packed(kOwnPackings[0], "QUICKCFG.DAT", config);
  const Bytes zip = test::WriteZip({member});
  const std::size_t central = 30 + 12 + member.packed.size(), end = zip.size() - 22;
  auto patched = [&](std::size_t at, std::uint32_t value, int size) {
    Bytes bytes = zip;
    for (int i = 0; i < size; ++i)
      bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    return bytes;
  };
  // The same archive with ZIP64 records: the record, its locator (20
  // bytes) and the end record (22) last, the directory just before them.
  const Bytes zip64 = AsZip64(zip);
  const std::size_t zip64Record = zip64.size() - 22 - 20 - 56;
  const std::size_t zip64DirectorySize =
      zip64Record - static_cast<std::size_t>(zip64[zip64Record + 48] | zip64[zip64Record + 49] << 8);
  auto zip64Patched = [&](std::size_t field, std::uint64_t value) {
    Bytes bytes = zip64;
    for (int i = 0; i < 8; ++i)
      bytes[zip64Record + field + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    return bytes;
  };
  const struct {
    const char* what;
    Bytes bytes;
    std::string problem;
  } cases[] = {
      {"no end record", Bytes(zip.begin(), zip.begin() + static_cast<std::ptrdiff_t>(end)),
       "no end of central directory record: the archive is cut short"},
      {"cut inside the directory",
       [&] {
         Bytes bytes(zip.begin(), zip.begin() + static_cast<std::ptrdiff_t>(central + 20));
         bytes.insert(bytes.end(), zip.begin() + static_cast<std::ptrdiff_t>(end), zip.end());
         return bytes;
       }(),
       "the end of central directory record at byte " + std::to_string(central + 20) +
           " places the directory outside the archive"},
      {"more entries than the directory holds", patched(end + 8, 3, 2),
       "a part of a multi-volume ZIP archive, not read"},
      {"too many entries",
       [&] {
         Bytes b = patched(end + 8, 3, 2);
         b[end + 10] = 3;
         return b;
       }(),
       "the central directory at byte " + std::to_string(central) +
           " is too short for the 3 entries its end record counts"},
      {"a damaged entry", patched(central, 0x02014b51, 4),
       "the central directory's entry 1 at byte " + std::to_string(central) + " is damaged"},
      {"another disk", patched(end + 4, 1, 2), "a part of a multi-volume ZIP archive, not read"},
      {"a local header astray", patched(central + 42, 7, 4),
       "no local header at byte 7, where the central directory places \"QUICKCFG.DAT\""},
      {"a local header's CRC-32 unlike the directory's", patched(14, ~test::Crc32(config), 4),
       "the local header at byte 0 of \"QUICKCFG.DAT\" gives another CRC-32 or size than the central directory"},
      {"a local header's size unlike the directory's", patched(22, 1, 4),
       "the local header at byte 0 of \"QUICKCFG.DAT\" gives another CRC-32 or size than the central directory"},
      {"packed bytes into the directory",
       patched(central + 20, static_cast<std::uint32_t>(member.packed.size() + 1), 4),
       "the member \"QUICKCFG.DAT\" at byte 0 runs into the central directory"},
      {"a second entry of the same local header",
       [&] {
         // The directory's entry twice, counted twice.
         Bytes bytes(zip.begin(), zip.begin() + static_cast<std::ptrdiff_t>(end));
         bytes.insert(bytes.end(), zip.begin() + static_cast<std::ptrdiff_t>(central),
                      zip.begin() + static_cast<std::ptrdiff_t>(end));
         bytes.insert(bytes.end(), zip.begin() + static_cast<std::ptrdiff_t>(end), zip.end());
         const std::size_t twice = 2 * (end - central), at = bytes.size() - 22;
         bytes[at + 8] = bytes[at + 10] = 2;
         bytes[at + 12] = static_cast<std::uint8_t>(twice);
         bytes[at + 13] = static_cast<std::uint8_t>(twice >> 8);
         return bytes;
       }(),
       "the member \"QUICKCFG.DAT\" at byte 0 overlaps the one before it"},
      {"a ZIP64 directory that runs one byte past its record", zip64Patched(40, zip64DirectorySize + 1),
       "the ZIP64 end of central directory record at byte " + std::to_string(zip64Record) +
           " places the directory outside the archive"},
      {"a ZIP64 directory that ends at its record", zip64Patched(40, zip64DirectorySize), ""},
      {"a ZIP64 directory that starts past its record", zip64Patched(48, zip64Record + 1),
       "the ZIP64 end of central directory record at byte " + std::to_string(zip64Record) +
           " places the directory outside the archive"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    InputReader input(ArchiveInput{-1, c.bytes});
    EXPECT_EQ(ReadZipDirectory(input).problem, c.problem);
  }
}

// The entries come in the central directory's order, each with where its
// local header and its packed bytes lie, whatever order the local headers
// lie in.
TEST(OwnMethodsRecords, TheEntriesAreInTheDirectorysOrderWithTheirLocalHeaders) {
  const Bytes config = build::DemoConfigFile();
  const test::ZipMember shrunk = Packed(kOwnPackings[0], "QUICKCFG.DAT", config);
  const Bytes zip = test::WriteZip({{"A.TXT", {'a'}, 0, 0, {'a'}}, shrunk, {"B.TXT", {'b'}, 0, 0, {'b'}}}, {2, 0, 1});
  InputReader input(ArchiveInput{-1, zip});
  const ZipDirectory directory = ReadZipDirectory(input);
  ASSERT_EQ(directory.problem, "");
  const std::size_t second = 30 + 5 + 1, third = second + 30 + 12 + shrunk.packed.size();
  ASSERT_EQ(directory.entries.size(), 3u);
  const struct {
    const char* name;
    std::uint64_t localHeader;
    std::uint64_t dataAt;
  } expected[] = {{"B.TXT", third, third + 35}, {"A.TXT", 0, 35}, {"QUICKCFG.DAT", second, second + 42}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(directory.entries[i].name, expected[i].name);
    EXPECT_EQ(directory.entries[i].localHeader, expected[i].localHeader) << expected[i].name;
    EXPECT_EQ(directory.entries[i].dataAt, expected[i].dataAt) << expected[i].name;
  }
}

// A declared size past the limit is refused before anything is decoded; a
// method in the local header unlike the directory's, and packed bytes that
// run into the directory, are damage.
TEST(OwnMethodsRecords, MembersTooLargeOrUnlikeTheirLocalHeadersAreRefused) {
  const Bytes config = build::DemoConfigFile();
  const test::ZipMember member = Packed(kOwnPackings[3], "QUICKCFG.DAT", config);
  const Bytes zip = test::WriteZip({member});
  InputReader input(ArchiveInput{-1, zip});
  const ZipDirectory directory = ReadZipDirectory(input);
  ASSERT_EQ(directory.entries.size(), 1u);
  ZipEntry entry = directory.entries[0];
  EXPECT_TRUE(UnpackZipMember(input, directory, entry).bytes == config);

  entry.size = MaxOwnMethodMember + 1;
  EXPECT_EQ(UnpackZipMember(input, directory, entry).problem,
            "compressed with implode (method 6) and larger than 32 MiB, the most qbbsconf unpacks of such a member, "
            "not read");
  entry = directory.entries[0];
  entry.packedSize += 50;
  EXPECT_EQ(UnpackZipMember(input, directory, entry).problem,
            "its packed bytes pass the start of the central directory");
  entry = directory.entries[0];
  entry.flags ^= 4;
  EXPECT_EQ(UnpackZipMember(input, directory, entry).problem,
            "the local header at byte 0 gives another method than the central directory");
  entry = directory.entries[0];
  entry.crc32 ^= 1;
  EXPECT_EQ(UnpackZipMember(input, directory, entry).problem, "damaged, implode (method 6): its CRC-32 does not match");
}

}  // namespace
}  // namespace qbbs
