// ARJ archives made by the real arj of files the tests write: each member
// listed as `arj v` lists it and unpacked as `arj x` extracts it, members
// arj garbles or splits across volumes named with the reason, and damaged
// archives a problem.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qbbsconf/archive/arj_listing.h"
#include "qbbsconf/archive/methods/arj_crc32.h"
#include "tests/support/arj_tool.h"

namespace qbbs {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Of(const std::string& text) { return {text.begin(), text.end()}; }

// Lines of words picked by a generator of fixed seed: matches at every
// distance, up to the whole window and past it.
Bytes Text(std::size_t size, std::uint32_t seed) {
  static const char* const kWords[] = {"the",   "sysop", "node",   "echo",   "mail",     "area", "message",
                                       "board", "file",  "caller", "upload", "QuickBBS", "net",  "zone"};
  // Taking remainders of std::mt19937 gives the same text everywhere, as the standard fixes the
  // generator but not its distributions. The draws stand in separate statements, which keeps their
  // order fixed.
  std::mt19937 pick(seed);
  std::string text;
  while (text.size() < size) {
    text += kWords[pick() % std::size(kWords)];
    text += pick() % 9 == 0 ? "\r\n" : " ";
    if (pick() % 50 == 0) text += std::to_string(pick() % 100000);
  }
  text.resize(size);
  return Of(text);
}

Bytes Random(std::size_t size, std::uint32_t seed) {
  std::mt19937 pick(seed);
  Bytes bytes(size);
  for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(pick());
  return bytes;
}

// Runs of one byte, from 1 to 300 long.
Bytes Runs(std::size_t size) {
  Bytes bytes;
  // Run i has i * 13 % 300 + 1 bytes of value i * 37: 1 byte of 0 for i = 0, 14 bytes of 37 for i
  // = 1. As 13 and 300 share no factor, 300 runs take in each length once, 45150 bytes together,
  // so 100000 bytes hold them all. The last run is cut to fit.
  for (std::uint32_t i = 0; bytes.size() < size; ++i)
    bytes.insert(bytes.end(), i * 13 % 300 + 1, static_cast<std::uint8_t>(i * 37));
  bytes.resize(size);
  return bytes;
}

// Fixed-size records of a name, a number and flags, as a board file holds.
Bytes Records(std::size_t count) {
  // A record is 1 + 40 + 4 + 19 = 64 bytes, so 300 of them make 19200.
  Bytes bytes;
  for (std::size_t i = 0; i < count; ++i) {
    std::string name = "Area " + std::to_string(i);
    // The length goes in before the name is padded to 40 bytes; after the resize it would be 40 in
    // each record.
    bytes.push_back(static_cast<std::uint8_t>(name.size()));
    name.resize(40, '\0');
    bytes.insert(bytes.end(), name.begin(), name.end());
    for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<std::uint8_t>((i * 7919) >> (8 * b)));
    bytes.insert(bytes.end(), 19, static_cast<std::uint8_t>(i % 3 == 0 ? 0xFF : 0));
  }
  return bytes;
}

struct File {
  std::string name;
  Bytes bytes;
};

// Two folders besides these, which arj lists as members of their own.
std::vector<File> Files() {
  // The set spans text with many matches, long runs, bytes that hardly pack, a file of one byte
  // and an empty one. The paths under sub/ also make the folders sub and sub/deeper, so nine files
  // give eleven members.
  return {
      {"notes.txt", Text(40000, 1)},
      {"areas.dat", Records(300)},
      {"runs.bin", Runs(100000)},
      {"random.bin", Random(30000, 29)},
      {"empty", {}},
      {"one", {'1'}},
      {"large.txt", Text(300000, 2)},
      {"sub/nested.txt", Text(5000, 3)},
      {"sub/deeper/board.dat", Records(40)},
  };
}

// A member's time modified as arj lists it, YY-MM-DD HH:MM:SS in the local
// time zone; arj on Unix stores seconds since 1970.
std::string ListedTime(const ArjMember& member) {
  // std::localtime wants a pointer to a time_t, hence the copy. The text matches arj's listing
  // only when arj and the test run in the same time zone.
  const std::time_t seconds = member.modified;
  char text[32];
  std::strftime(text, sizeof text, "%y-%m-%d %H:%M:%S", std::localtime(&seconds));
  return text;
}

struct MethodCase {
  const char* label;
  const char* switches;
  int method;  // the one the compressible members must have
};

// GoogleTest finds PrintTo through the argument's namespace and uses it to show the parameter;
// without it the case would be printed as raw bytes.
void PrintTo(const MethodCase& test, std::ostream* out) { *out << test.label << " (" << test.switches << ")"; }

class ArjMethodTest : public testing::TestWithParam<MethodCase> {};

// The archive is checked from three sides: the listing against arj v, the unpacked bytes against
// the files arj x wrote, and the methods found against the one the switches ask for.
TEST_P(ArjMethodTest, EveryMemberIsWhatArjExtracts) {
  if (const std::string why = test::WhyNoArj(); !why.empty()) GTEST_SKIP() << why;
  const test::ArjFolder folder;
  for (const File& file : Files()) folder.Write("in/" + file.name, file.bytes);
  ASSERT_EQ(folder.Run(std::string("a -y -r -a1 ") + GetParam().switches + " ../test.arj '*'", "in"), 0)
      << folder.Output();
  ASSERT_EQ(folder.Run("v -y test.arj"), 0) << folder.Output();
  // Parsed before x runs, so that the text holds the listing and nothing from the extraction.
  const std::vector<test::ListedMember> listed = test::ListedMembers(folder.Output());
  ASSERT_EQ(folder.Run("x -y test.arj out/"), 0) << folder.Output();

  const Bytes archive = folder.Read("test.arj");
  const ArjListing listing = ListArjArchive(archive);
  ASSERT_TRUE(listing.Ok()) << listing.problem;
  std::vector<test::ListedMember> members;
  std::set<int> methods;
  for (const ArjMember& member : listing.members) {
    SCOPED_TRACE(member.name);
    members.push_back({member.name, member.version, member.size, member.packed.size(), ListedTime(member)});
    // Methods are only collected here, since members that do not shrink, such as the empty file,
    // need not carry the requested one. The check after the loop is content with one member that
    // does.
    methods.insert(member.method);
    EXPECT_EQ(member.hostSystem, 2);  // Unix
    EXPECT_EQ(member.notRead, "");
    const Unpacked unpacked = UnpackArjMember(member);
    ASSERT_TRUE(unpacked.Ok()) << unpacked.problem;
    EXPECT_EQ(unpacked.bytes.size(), member.size);
    const std::filesystem::path extracted = folder.Root() / "out" / member.name;
    if (member.fileType == static_cast<std::uint8_t>(ArjFileType::kDirectory)) {
      EXPECT_TRUE(std::filesystem::is_directory(extracted));
      EXPECT_TRUE(unpacked.bytes.empty());
    } else {
      ASSERT_TRUE(std::filesystem::is_regular_file(extracted));
      EXPECT_EQ(unpacked.bytes, folder.Read("out/" + member.name));
    }
  }
  // The vectors are compared in order, so the members must also come in the sequence in which arj
  // v prints them.
  EXPECT_EQ(members, listed);
  EXPECT_EQ(members.size(), Files().size() + 2);
  EXPECT_TRUE(methods.count(GetParam().method)) << "no member packed by method " << GetParam().method;
}

// The label becomes part of the test's name, so it can hold only letters, digits and underscores.
// The switches -jm and -m1 -t1 are both expected to give method 1.
INSTANTIATE_TEST_SUITE_P(Switches, ArjMethodTest,
                         testing::Values(MethodCase{"Stored", "-m0", 0}, MethodCase{"Method1", "-m1", 1},
                                         MethodCase{"Method2", "-m2", 2}, MethodCase{"Method3", "-m3", 3},
                                         MethodCase{"Fastest", "-m4", 4}, MethodCase{"MaximumSearch", "-jm", 1},
                                         MethodCase{"TextMode", "-m1 -t1", 1}),
                         [](const testing::TestParamInfo<MethodCase>& info) { return info.param.label; });

// A garbled member is no problem of the listing: it is listed by name with the reason, and
// unpacking it returns that same reason.
TEST(ArjArchive, GarbledMembersAreNamedWithTheReason) {
  if (const std::string why = test::WhyNoArj(); !why.empty()) GTEST_SKIP() << why;
  const test::ArjFolder folder;
  folder.Write("in/notes.txt", Text(3000, 4));
  folder.Write("in/one", {'1'});
  ASSERT_EQ(folder.Run("a -y -gSECRET ../garbled.arj notes.txt one", "in"), 0) << folder.Output();
  const Bytes archive = folder.Read("garbled.arj");
  const ArjListing listing = ListArjArchive(archive);
  ASSERT_TRUE(listing.Ok()) << listing.problem;
  ASSERT_EQ(listing.members.size(), 2u);
  for (const ArjMember& member : listing.members) {
    SCOPED_TRACE(member.name);
    EXPECT_EQ(member.notRead, "garbled with a password");
    EXPECT_EQ(UnpackArjMember(member).problem, "garbled with a password");
  }
}

// Random bytes do not shrink and two volumes of 40K hold at most 81920 bytes, so the 100000 of
// random.bin need a third. The one-byte file fits whole into the first volume and stays readable.
TEST(ArjArchive, MembersSplitAcrossVolumesAreNamedWithTheReason) {
  if (const std::string why = test::WhyNoArj(); !why.empty()) GTEST_SKIP() << why;
  const test::ArjFolder folder;
  folder.Write("in/one", {'1'});
  folder.Write("in/random.bin", Random(100000, 5));
  ASSERT_EQ(folder.Run("a -y -v40K ../volumes.arj one random.bin", "in"), 0) << folder.Output();
  const struct {
    const char* volume;
    std::vector<std::string> names;
    std::vector<std::string> notRead;
  } volumes[] = {
      {"volumes.arj", {"one", "random.bin"}, {"", "part of a multi-volume archive"}},
      {"volumes.a01", {"random.bin"}, {"part of a multi-volume archive"}},
      {"volumes.a02", {"random.bin"}, {"part of a multi-volume archive"}},
  };
  for (const auto& volume : volumes) {
    SCOPED_TRACE(volume.volume);
    const Bytes archive = folder.Read(volume.volume);
    const ArjListing listing = ListArjArchive(archive);
    ASSERT_TRUE(listing.Ok()) << listing.problem;
    std::vector<std::string> names, notRead;
    for (const ArjMember& member : listing.members) {
      names.push_back(member.name);
      notRead.push_back(member.notRead);
      const Unpacked unpacked = UnpackArjMember(member);
      EXPECT_EQ(unpacked.problem, member.notRead);
      if (unpacked.Ok()) {
        EXPECT_EQ(unpacked.bytes, Of("1"));
      }
    }
    EXPECT_EQ(names, volume.names);
    EXPECT_EQ(notRead, volume.notRead);
  }
}

// Where each header of an archive without extended headers starts, from
// the sizes it holds: the main header, each member's, the end mark.
struct Layout {
  // The first entry is the main header and the last the end mark, so member n of the listing,
  // counted from 0, is header n + 1. The offsets describe the archive as it was when LayoutOf read
  // it.
  std::vector<std::size_t> headers;
  std::size_t Fields(std::size_t header) const { return headers[header] + 4; }
  // Adds mark and size, fields, CRC-32 and the empty extended size: a header at 0 with 34 bytes of
  // fields gives 44. For the main header that is where the first member's header starts.
  std::size_t Data(const Bytes& archive, std::size_t header) const {
    return headers[header] + 4 + (archive[headers[header] + 2] | archive[headers[header] + 3] << 8) + 4 + 2;
  }
};

// Nothing is checked against the archive's end, so this is for intact archives that have their end
// mark; the damage test calls it before it changes a byte.
Layout LayoutOf(const Bytes& archive) {
  Layout layout;
  std::size_t at = 0;
  for (;;) {
    layout.headers.push_back(at);
    // A size of 0 is the end mark. Its position is already in the list, so an archive of three
    // members gives five entries.
    if ((archive[at + 2] | archive[at + 3] << 8) == 0) return layout;
    const std::size_t data = layout.Data(archive, layout.headers.size() - 1);
    const std::size_t fields = at + 4;
    // The main header has no packed bytes after it, so it counts 0 whatever stands at offset 12 of
    // its fields. For a member the packed size there leads to the next header.
    const std::size_t packed = layout.headers.size() == 1
                                   ? 0
                                   : static_cast<std::size_t>(archive[fields + 12] | archive[fields + 13] << 8 |
                                                              archive[fields + 14] << 16 | archive[fields + 15] << 24);
    at = data + packed;
  }
}

// Puts a little-endian number into a header's fields and its CRC-32 right.
void SetField(Bytes& archive, const Layout& layout, std::size_t header, std::size_t field, std::uint32_t value,
              int bytes) {
  // Without the new CRC-32 the reader would stop at the mismatch and not get to the field a case
  // is about. The size is read from the two bytes just before the fields, so the CRC-32 covers as
  // many bytes as the header declares.
  const std::size_t fields = layout.Fields(header);
  for (int b = 0; b < bytes; ++b) archive[fields + field + b] = static_cast<std::uint8_t>(value >> (8 * b));
  const std::size_t size = archive[fields - 2] | archive[fields - 1] << 8;
  const std::uint32_t crc = ArjCrc32({archive.data() + fields, size});
  for (int b = 0; b < 4; ++b) archive[fields + size + b] = static_cast<std::uint8_t>(crc >> (8 * b));
}

std::uint32_t Field32(const Bytes& archive, const Layout& layout, std::size_t header, std::size_t field) {
  const std::size_t at = layout.Fields(header) + field;
  // The top byte is made unsigned before its shift, as an int cannot hold 0x80 or more moved up by
  // 24 bits.
  return static_cast<std::uint32_t>(archive[at] | archive[at + 1] << 8 | archive[at + 2] << 16 |
                                    static_cast<std::uint32_t>(archive[at + 3]) << 24);
}

constexpr std::size_t kPackedSize = 12, kSize = 16, kCrc = 20;

// A case names either a problem of the listing or one of a member; with neither, the archive must
// still read whole. Cases are filled by position, so the order of the fields matters.
struct DamageCase {
  const char* label;
  const char* switches;
  std::function<void(Bytes&, const Layout&)> damage;
  // The listing's problem, followed by " at byte " and where header
  // `atHeader` starts unless that is -1; empty when the listing is whole.
  std::string listingProblem = {};
  int atHeader = -1;
  // Otherwise the problem of unpacking member `member`: "*" for any.
  std::size_t member = 0;
  std::string memberProblem = {};
};

std::vector<DamageCase> DamageCases() {
  // Cases that need a header to pass its CRC-32 go through SetField; cuts, broken marks and
  // flipped bytes are written directly. In MemberHeaderByteFlipped the first field byte is the
  // length of the fixed fields, so adding it to Fields(2) lands on the first letter of the name.
  // StoredSizeLarger asks for one byte more than there is, StoredSizeSmaller leaves one over.
  return {
      {"EndMarkCutShort", "-m1", [](Bytes& a, const Layout&) { a.resize(a.size() - 2); },
       "the archive ends without its end mark"},
      {"EndMarkMissing", "-m1", [](Bytes& a, const Layout&) { a.resize(a.size() - 4); },
       "the archive ends without its end mark"},
      {"CutInPackedBytes", "-m1", [](Bytes& a, const Layout& l) { a.resize(l.Data(a, 1) + 10); },
       "packed bytes past the end of the archive", 1},
      {"CutInAHeader", "-m1", [](Bytes& a, const Layout& l) { a.resize(l.headers[2] + 10); },
       "a header past the end of the archive", 2},
      {"MainHeaderByteFlipped", "-m1", [](Bytes& a, const Layout& l) { a[l.Fields(0) + 9] ^= 0x10; },
       "no ARJ main header"},
      {"MemberHeaderByteFlipped", "-m1", [](Bytes& a, const Layout& l) { a[l.Fields(2) + a[l.Fields(2)]] ^= 0x01; },
       "a header's CRC-32 does not match", 2},
      {"HeaderSizePast2600", "-m1",
       [](Bytes& a, const Layout& l) {
         // 2601 is 0x0A29, so the bytes are 0x29 and 0x0A. The CRC-32 is left alone, and the
         // expected problem therefore holds the reader to checking the size first.
         a[l.headers[1] + 2] = 2601 & 0xFF;
         a[l.headers[1] + 3] = 2601 >> 8;
       },
       "a header longer than 2600 bytes", 1},
      {"MemberMarkBroken", "-m1", [](Bytes& a, const Layout& l) { a[l.headers[2]] = 0x61; }, "no header mark", 2},
      {"PackedSizePastTheEnd", "-m1", [](Bytes& a, const Layout& l) { SetField(a, l, 1, kPackedSize, 0x7FFFFFFF, 4); },
       "packed bytes past the end of the archive", 1},
      {"FieldsShorterThanFixed", "-m1", [](Bytes& a, const Layout& l) { SetField(a, l, 1, 0, 29, 1); },
       "a header too short for its fields", 1},
      {"NameAndCommentWithoutEnd", "-m1",
       [](Bytes& a, const Layout& l) {
         const std::size_t size = a[l.headers[1] + 2] | a[l.headers[1] + 3] << 8;
         // Starts after the fixed fields and overwrites the name, the comment and their zeros.
         // Each step renews the CRC-32, so in the end only the missing zeros are left to object
         // to.
         for (std::size_t at = a[l.Fields(1)]; at < size; ++at) SetField(a, l, 1, at, 'x', 1);
       },
       "a header's name or comment has no end", 1},
      {"StubBeforeTheArchive", "-m1",
       [](Bytes& a, const Layout&) {
         // An archive may follow other bytes, as in a self-extracting program. The mark planted at
         // 100 has random bytes after it, so the reader must look past a false start and go on to
         // the real header at 3000.
         Bytes stub = Random(3000, 6);
         stub[100] = 0x60;
         stub[101] = 0xEA;
         a.insert(a.begin(), stub.begin(), stub.end());
       },
       ""},
      {"PackedByteFlipped", "-m1", [](Bytes& a, const Layout& l) { a[l.Data(a, 1) + 100] ^= 0x04; }, "", -1, 0, "*"},
      {"StoredByteFlipped", "-m0", [](Bytes& a, const Layout& l) { a[l.Data(a, 1) + 100] ^= 0x04; }, "", -1, 0,
       "the unpacked bytes do not match the CRC-32"},
      {"CrcChanged", "-m1", [](Bytes& a, const Layout& l) { SetField(a, l, 1, kCrc, Field32(a, l, 1, kCrc) + 1, 4); },
       "", -1, 0, "the unpacked bytes do not match the CRC-32"},
      {"SizeLarger", "-m1",
       [](Bytes& a, const Layout& l) { SetField(a, l, 1, kSize, Field32(a, l, 1, kSize) + 1000, 4); }, "", -1, 0, "*"},
      {"SizeSmaller", "-m1",
       [](Bytes& a, const Layout& l) { SetField(a, l, 1, kSize, Field32(a, l, 1, kSize) - 1000, 4); }, "", -1, 0, "*"},
      {"FastestSizeLarger", "-m4",
       [](Bytes& a, const Layout& l) { SetField(a, l, 1, kSize, Field32(a, l, 1, kSize) + 1000, 4); }, "", -1, 0, "*"},
      {"StoredSizeLarger", "-m0",
       [](Bytes& a, const Layout& l) { SetField(a, l, 1, kSize, Field32(a, l, 1, kSize) + 1, 4); }, "", -1, 0,
       "the packed bytes end early"},
      {"StoredSizeSmaller", "-m0",
       [](Bytes& a, const Layout& l) { SetField(a, l, 1, kSize, Field32(a, l, 1, kSize) - 1, 4); }, "", -1, 0,
       "the stored bytes are more than the declared size"},
      {"UnknownMethod", "-m1", [](Bytes& a, const Layout& l) { SetField(a, l, 1, 5, 7, 1); }, "", -1, 0,
       "packed by an unknown method 7"},
      {"GarbledFlag", "-m1", [](Bytes& a, const Layout& l) { SetField(a, l, 1, 4, a[l.Fields(1) + 4] | 0x01, 1); }, "",
       -1, 0, "garbled with a password"},
      {"NextVolumeFlag", "-m1", [](Bytes& a, const Layout& l) { SetField(a, l, 1, 4, a[l.Fields(1) + 4] | 0x04, 1); },
       "", -1, 0, "part of a multi-volume archive"},
      {"LastVolumeFlag", "-m1", [](Bytes& a, const Layout& l) { SetField(a, l, 1, 4, a[l.Fields(1) + 4] | 0x08, 1); },
       "", -1, 0, "part of a multi-volume archive"},
  };
}

TEST(ArjArchive, DamageIsAProblemOfTheListingOrOfTheMember) {
  if (const std::string why = test::WhyNoArj(); !why.empty()) GTEST_SKIP() << why;
  const test::ArjFolder folder;
  folder.Write("in/notes.txt", Text(20000, 7));
  folder.Write("in/areas.dat", Records(50));
  folder.Write("in/one", {'1'});
  for (const char* switches : {"-m0", "-m1", "-m4"}) {
    ASSERT_EQ(
        folder.Run(std::string("a -y ") + switches + " ../" + (switches + 1) + ".arj notes.txt areas.dat one", "in"), 0)
        << folder.Output();
  }
  for (const DamageCase& test : DamageCases()) {
    SCOPED_TRACE(test.label);
    Bytes archive = folder.Read(std::string(test.switches + 1) + ".arj");
    // Taken before the damage, since a damaged size would send LayoutOf astray, and the listing's
    // problems are expected at the offsets of the whole archive.
    const Layout layout = LayoutOf(archive);
    ASSERT_EQ(layout.headers.size(), 5u);
    ASSERT_TRUE(ListArjArchive(archive).Ok());
    // Offset 5 of the fields is the method. This makes sure that arj packed the first member as
    // the switch asks and did not just store it, without which a case would test another path than
    // its own.
    const int method = archive[layout.Fields(1) + 5];
    ASSERT_EQ(method, test.switches[2] - '0');
    test.damage(archive, layout);

    const ArjListing listing = ListArjArchive(archive);
    std::string expected = test.listingProblem;
    if (test.atHeader >= 0) expected += " at byte " + std::to_string(layout.headers[test.atHeader]);
    EXPECT_EQ(listing.problem, expected);
    if (!listing.Ok()) {
      // A problem of the listing leaves no members, even when the damage lies behind some that are
      // whole, as when only the end mark is cut.
      EXPECT_TRUE(listing.members.empty());
      continue;
    }
    ASSERT_EQ(listing.members.size(), 3u);
    for (std::size_t i = 0; i < listing.members.size(); ++i) {
      SCOPED_TRACE(listing.members[i].name);
      const Unpacked unpacked = UnpackArjMember(listing.members[i]);
      // Damage to one member must not reach the others, which still have to unpack to the files
      // written above.
      if (test.memberProblem.empty() || i != test.member) {
        EXPECT_TRUE(unpacked.Ok()) << unpacked.problem;
        EXPECT_EQ(unpacked.bytes, folder.Read("in/" + listing.members[i].name));
      } else if (test.memberProblem == "*") {
        // Such damage may be noticed at different points, while unpacking or by the CRC-32 at the
        // end, so only the failure is pinned and not its text.
        EXPECT_FALSE(unpacked.Ok());
      } else {
        EXPECT_EQ(unpacked.problem, test.memberProblem);
      }
      if (!unpacked.Ok()) {
        EXPECT_TRUE(unpacked.bytes.empty());
      }
    }
  }
}

// Archives put together here from field values: what arj on Unix does not
// write (extended headers, comments, names in code page 437) read as well.
struct BuiltMember {
  std::string name;
  std::string comment;
  Bytes bytes;  // stored
  // Contents only; PutHeader adds the size and CRC-32 of each.
  std::vector<Bytes> extended;
};

void Put(Bytes& to, std::uint32_t value, int bytes) {
  for (int b = 0; b < bytes; ++b) to.push_back(static_cast<std::uint8_t>(value >> (8 * b)));
}

void PutHeader(Bytes& archive, std::uint8_t fileType, const BuiltMember& member) {
  Bytes fields = {30, 6, 1, 0, 0, 0, fileType, 0};
  Put(fields, 0x2B3C6000, 4);  // 1 Sep 2001, 12:00
  Put(fields, static_cast<std::uint32_t>(member.bytes.size()), 4);
  Put(fields, static_cast<std::uint32_t>(member.bytes.size()), 4);
  Put(fields, ArjCrc32(member.bytes), 4);
  // The fields so far come to 8 + 4 * 4 = 24 bytes, and the zeros bring them to the 30 that the
  // first byte declares.
  fields.resize(30, 0);
  for (const std::string& text : {member.name, member.comment}) {
    fields.insert(fields.end(), text.begin(), text.end());
    fields.push_back(0);
  }
  archive.insert(archive.end(), {0x60, 0xEA});
  Put(archive, static_cast<std::uint32_t>(fields.size()), 2);
  archive.insert(archive.end(), fields.begin(), fields.end());
  Put(archive, ArjCrc32(fields), 4);
  // An extended header has its own size and CRC-32 outside those of the header before it, so a
  // reader has to follow the sizes one by one. The size 0 after the loop ends the chain and stands
  // alone when there is none.
  for (const Bytes& extended : member.extended) {
    Put(archive, static_cast<std::uint32_t>(extended.size()), 2);
    archive.insert(archive.end(), extended.begin(), extended.end());
    Put(archive, ArjCrc32(extended), 4);
  }
  Put(archive, 0, 2);
}

Bytes BuiltArchive(const std::vector<BuiltMember>& members) {
  Bytes archive;
  // The main header gets an extended header too, so every archive built here makes the reader pass
  // one before it reaches the first member.
  PutHeader(archive, static_cast<std::uint8_t>(ArjFileType::kComment),
            {"BOARD.ARJ", "The archive's comment", {}, {Of("main extended")}});
  for (const BuiltMember& member : members) {
    PutHeader(archive, static_cast<std::uint8_t>(ArjFileType::kBinary), member);
    archive.insert(archive.end(), member.bytes.begin(), member.bytes.end());
  }
  archive.insert(archive.end(), {0x60, 0xEA, 0, 0});
  return archive;
}

TEST(ArjArchive, ExtendedHeadersArePassedOverAndNamesAndCommentsKeptAsStored) {
  const std::vector<BuiltMember> members = {
      {"QBBS\\MSGCFG.DAT", "Message areas", Of("area records"), {Of("12345"), Bytes(300, 0xEE)}},
      {"B\x8e\xe1R.TXT", "", Of("x"), {}},  // code page 437 letters
      {"EMPTY", "Nothing in it", {}, {Bytes(1, 0)}},
  };
  const Bytes archive = BuiltArchive(members);
  const ArjListing listing = ListArjArchive(archive);
  ASSERT_TRUE(listing.Ok()) << listing.problem;
  ASSERT_EQ(listing.members.size(), members.size());
  for (std::size_t i = 0; i < members.size(); ++i) {
    const ArjMember& member = listing.members[i];
    SCOPED_TRACE(members[i].name);
    EXPECT_EQ(member.name, members[i].name);
    EXPECT_EQ(member.comment, members[i].comment);
    EXPECT_EQ(member.version, 6);
    EXPECT_EQ(member.hostSystem, 0);  // MS-DOS
    EXPECT_EQ(member.modified, 0x2B3C6000u);
    EXPECT_EQ(member.size, members[i].bytes.size());
    // The packed bytes come out right only when the extended headers, 5 and 300 bytes for the
    // first member, are passed over exactly.
    EXPECT_EQ(Bytes(member.packed.begin(), member.packed.end()), members[i].bytes);
    const Unpacked unpacked = UnpackArjMember(member);
    EXPECT_TRUE(unpacked.Ok()) << unpacked.problem;
    EXPECT_EQ(unpacked.bytes, members[i].bytes);
  }
}

// ARJ writes headers of at most 2600 bytes (its fields, name and comment):
// one of exactly that size is read, one a byte longer is damage.
TEST(ArjArchive, AHeaderOf2600BytesIsReadAndOneOf2601IsAProblem) {
  // Past the main header, as in the test below.
  const std::size_t member = 4 + 30 + 10 + 22 + 4 + 2 + 13 + 4 + 2;
  const struct {
    std::size_t size;
    std::string problem;
  } cases[] = {{2600, ""}, {2601, "a header longer than 2600 bytes at byte " + std::to_string(member)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    // The fields, "A" and its 0, the comment and its 0.
    const std::string comment(c.size - 30 - 2 - 1, 'c');
    const Bytes archive = BuiltArchive({{"A", comment, Of("abc"), {}}});
    // Confirms the sum for the first case: 30 fixed bytes, 2 for "A" and its zero, and a comment
    // of 2567 with its zero make 2600.
    ASSERT_EQ(archive[member + 2] | archive[member + 3] << 8, static_cast<int>(c.size));
    const ArjListing listing = ListArjArchive(archive);
    EXPECT_EQ(listing.problem, c.problem);
    if (c.problem.empty()) {
      ASSERT_EQ(listing.members.size(), 1u);
      EXPECT_EQ(listing.members[0].comment, comment);
      EXPECT_EQ(UnpackArjMember(listing.members[0]).bytes, Of("abc"));
    }
  }
}

TEST(ArjArchive, AnExtendedHeaderPastTheEndIsAProblem) {
  Bytes archive = BuiltArchive({{"A", "", Of("abc"), {Of("12345")}}});
  // The first member's header is past the main header (its mark and size,
  // 30 bytes of fields, "BOARD.ARJ" and the comment with their ends, the
  // CRC-32), its extended header (size, 13 bytes, CRC-32) and the 0 after
  // it; its own extended header past its fields, "A", "" and the CRC-32.
  const std::size_t member = 4 + 30 + 10 + 22 + 4 + 2 + 13 + 4 + 2;
  // The sum above comes to 91. Looking for the mark there catches a change to BuiltArchive that
  // would move the header, and the check of the size 5 at 132 does the same for the extended one.
  ASSERT_EQ(archive[member], 0x60);
  const std::size_t extended = member + 4 + 30 + 2 + 1 + 4;
  ASSERT_EQ(archive[extended], 5);
  // 0xF0 is 240, while only 18 bytes follow the size: 5 of content, 4 of CRC-32, 2 of the closing
  // 0, "abc" and the end mark. The size lies outside the header's CRC-32, so nothing has to be put
  // right.
  archive[extended] = 0xF0;
  EXPECT_EQ(ListArjArchive(archive).problem,
            "an extended header past the end of the archive at byte " + std::to_string(extended));
}

TEST(ArjArchive, BytesWithoutAnArchiveAreAProblem) {
  const struct {
    const char* label;
    Bytes bytes;
  } cases[] = {
      {"Nothing", {}},
      {"OnlyAMark", {0x60, 0xEA}},
      {"AnEndMarkAlone", {0x60, 0xEA, 0, 0}},
      {"Text", Of("not an archive at all")},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.label);
    // An end mark is well formed in itself, but with no main header before it the answer is the
    // same as for text or for no bytes at all.
    EXPECT_EQ(ListArjArchive(test.bytes).problem, "no ARJ main header");
  }
}

}  // namespace
}  // namespace qbbs
