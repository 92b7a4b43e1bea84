// ARC's decoders and archive listing: streams built here from field values,
// archives the real `arc` writes (every method it chooses), and archives
// packed here by the methods no archiver here writes, each read back by
// `nomarch` and `arc` as well.
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "qbbsconf/archive/arc_listing.h"
#include "qbbsconf/archive/methods/arc_crc16.h"
#include "qbbsconf/archive/methods/arc_crunch.h"
#include "qbbsconf/archive/methods/arc_dynamic_lzw.h"
#include "qbbsconf/archive/methods/arc_unpack.h"
#include "tests/support/arc_streams.h"

namespace qbbs {
namespace {

using test::Bytes;

constexpr const char* PassesSize = "the output would pass the declared size";
constexpr const char* EndsEarly = "the packed bytes end early";

Bytes Text(std::string_view text) { return {text.begin(), text.end()}; }
Bytes Joined(Bytes first, const Bytes& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

using Decoder = Unpacked (*)(std::span<const std::uint8_t>, std::size_t, std::size_t);

// A stream given by its bytes, what it decodes to or the problem found.
struct StreamCase {
  const char* what;
  Decoder decoder;
  Bytes packed;
  std::size_t size;
  Bytes expected;
  std::string problem;
};

void ExpectStreams(const std::vector<StreamCase>& cases) {
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Unpacked unpacked = c.decoder(c.packed, c.size, WholeMember);
    EXPECT_EQ(unpacked.problem, c.problem);
    if (c.problem.empty()) {
      EXPECT_EQ(unpacked.bytes, c.expected);
    }
  }
}

TEST(ArcCrc16, GivesTheCheckValueOfCrc16Arc) {
  EXPECT_EQ(ArcCrc16(Text("123456789")), 0xBB3D);
  EXPECT_EQ(ArcCrc16({}), 0);
}

TEST(ArcPacked, UndoesRunsOf0x90AndACount) {
  ExpectStreams({
      {"a run", UnpackArcPacked, {'A', 0x90, 5}, 5, Text("AAAAA"), ""},
      {"0x90 0 stands for 0x90", UnpackArcPacked, {0x90, 0}, 1, {0x90}, ""},
      {"a run after 0x90 0 repeats the byte before it",
       UnpackArcPacked,
       {'A', 0x90, 0, 0x90, 3},
       4,
       {'A', 0x90, 'A', 'A'},
       ""},
      {"a count of 1 adds nothing", UnpackArcPacked, {'B', 0x90, 1, 'C'}, 2, Text("BC"), ""},
      {"a marker at the very end adds nothing", UnpackArcPacked, {'A', 0x90}, 1, Text("A"), ""},
      {"stored bytes", UnpackArcStored, Text("plain"), 5, Text("plain"), ""},
      {"a run with nothing before it", UnpackArcPacked, {0x90, 3}, 2, {}, "a run with no byte before it"},
      {"a run past the declared size", UnpackArcPacked, {'A', 0x90, 9}, 8, {}, PassesSize},
      {"a byte past the declared size", UnpackArcPacked, Text("AB"), 1, {}, PassesSize},
      {"fewer bytes than declared", UnpackArcPacked, Text("A"), 2, {}, EndsEarly},
      {"stored bytes past the declared size", UnpackArcStored, Text("plain"), 4, {}, PassesSize},
      {"fewer stored bytes than declared", UnpackArcStored, Text("plain"), 6, {}, EndsEarly},
  });
}

// Two trees: 'a' = 0, 'b' = 10, end = 11; and 'a' = 0, 0x90 = 10, 5 = 110,
// end = 111. Children are node numbers, leaves -1 - value (end: 256).
const Bytes TwoLeafTree = {2, 0, 0x9E, 0xFF, 1, 0, 0x9D, 0xFF, 0xFF, 0xFE};
const Bytes RunTree = {3, 0, 0x9E, 0xFF, 1, 0, 0x6F, 0xFF, 2, 0, 0xFA, 0xFF, 0xFF, 0xFE};

// A tree of 256 nodes, each node's 1 'a' and its 0 the next node, the
// last node's 0 the end; then 'a' (a 1) and the end (256 0s).
Bytes LongestTreeStream() {
  Bytes stream = {0, 1};
  auto put = [&](int child) {
    stream.push_back(static_cast<std::uint8_t>(child & 0xFF));
    stream.push_back(static_cast<std::uint8_t>((child >> 8) & 0xFF));
  };
  for (int n = 0; n < 256; ++n) {
    put(n < 255 ? n + 1 : -1 - 256);
    put(-1 - 'a');
  }
  stream.push_back(0x01);
  stream.resize(stream.size() + 32, 0);
  return stream;
}

TEST(ArcSqueezed, DecodesTheStoredTreesCodesLowestBitFirstThenRuns) {
  ExpectStreams({
      // a b a end: bits 0, 1 0, 0, 1 1.
      {"codes", UnpackArcSqueezed, Joined(TwoLeafTree, {0x32}), 3, Text("aba"), ""},
      // a 0x90 5 end: bits 0, 1 0, 1 1 0, 1 1 1.
      {"codes of a run", UnpackArcSqueezed, Joined(RunTree, {0xDA, 0x01}), 5, Text("aaaaa"), ""},
      {"an empty tree holds nothing", UnpackArcSqueezed, {0, 0}, 0, {}, ""},
      // a b a a a a a, the bytes ending before an end code.
      {"codes without an end", UnpackArcSqueezed, Joined(TwoLeafTree, {0x02}), 7, Text("abaaaaa"), ""},
      {"256 nodes, the most", UnpackArcSqueezed, LongestTreeStream(), 1, Text("a"), ""},
      {"257 nodes", UnpackArcSqueezed, {1, 1}, 1, {}, "a tree of more than 256 nodes"},
      {"a child past the tree",
       UnpackArcSqueezed,
       {2, 0, 0x9E, 0xFF, 2, 0, 0x9D, 0xFF, 0xFF, 0xFE, 0},
       1,
       {},
       "a tree node past the tree"},
      {"a leaf past the end value",
       UnpackArcSqueezed,
       {1, 0, 0xFE, 0xFE, 0xFF, 0xFE, 0},
       1,
       {},
       "a tree leaf past the end value"},
      {"the tree cut short", UnpackArcSqueezed, {2, 0, 0x9E, 0xFF, 1, 0}, 1, {}, EndsEarly},
      {"no node count", UnpackArcSqueezed, {2}, 1, {}, EndsEarly},
      // As extractors do: ARC 5.21 repeats a squeezed member's last run.
      {"more than declared: the member's size", UnpackArcSqueezed, Joined(TwoLeafTree, {0x32}), 2, Text("ab"), ""},
      {"a run past the declared size: the member's size", UnpackArcSqueezed, Joined(RunTree, {0xDA, 0x01}), 3,
       Text("aaa"), ""},
      {"fewer than declared", UnpackArcSqueezed, Joined(TwoLeafTree, {0x32}), 4, {}, EndsEarly},
  });
}

// Codes of the given widths, lowest bit first; a width alone (code -1)
// pads to the end of the group of eight codes of that width.
struct Code {
  int code;
  int width = 9;
};
Bytes LowFirstCodes(const std::vector<Code>& codes, Bytes start = {}) {
  Bytes bytes = std::move(start);
  const std::size_t first = bytes.size() * 8;
  std::size_t bit = first;
  std::size_t groupStart = first;
  for (const Code& c : codes) {
    if (c.code < 0) {
      const std::size_t group = 8 * static_cast<std::size_t>(c.width);
      bit += (group - (bit - groupStart) % group) % group;
    } else {
      for (int n = 0; n < c.width; ++n, ++bit) {
        if (bit / 8 >= bytes.size()) bytes.resize(bit / 8 + 1);
        if ((c.code >> n) & 1) bytes[bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8));
      }
    }
    if (c.code < 0) groupStart = bit;
  }
  bytes.resize((bit + 7) / 8);
  return bytes;
}

TEST(ArcDynamicLzw, DecodesCodesThatWidenAndClear) {
  std::vector<Code> widening;
  Bytes widened;
  for (int n = 0; n < 256; ++n) {
    widening.push_back({n});
    widened.push_back(static_cast<std::uint8_t>(n));
  }
  widening.push_back({'Z', 10});  // the table then gives code 512
  widened.push_back('Z');
  ExpectStreams({
      {"bytes and a string of two", UnpackArcSquashed, LowFirstCodes({{'A'}, {'B'}, {257}}), 4, Text("ABAB"), ""},
      {"the string each step adds, used at once", UnpackArcSquashed, LowFirstCodes({{'A'}, {257}, {258}}), 6,
       Text("AAAAAA"), ""},
      {"the 257th code is 10 bits wide", UnpackArcSquashed, LowFirstCodes(widening), 257, widened, ""},
      {"code 256 clears the table and ends its group", UnpackArcSquashed,
       LowFirstCodes({{'A'}, {256}, {-1}, {'B'}, {'C'}, {257}}), 5, Text("ABCBC"), ""},
      {"method 8: the width byte, codes, then runs", UnpackArcCrunchedDynamic,
       LowFirstCodes({{'A'}, {0x90}, {4}}, {12}), 4, Text("AAAA"), ""},
      {"method 9 has no runs", UnpackArcSquashed, LowFirstCodes({{'A'}, {0x90}, {4}}), 3, {'A', 0x90, 4}, ""},
      {"no codes", UnpackArcSquashed, {}, 0, {}, ""},
      {"a code past the table", UnpackArcSquashed, LowFirstCodes({{'A'}, {258}}), 4, {}, "a code past the table"},
      {"a first code that is no byte",
       UnpackArcSquashed,
       LowFirstCodes({{300}}),
       1,
       {},
       "a first code that is no byte"},
      {"after a clear, a first code that is no byte",
       UnpackArcSquashed,
       LowFirstCodes({{'A'}, {256}, {-1}, {257}}),
       3,
       {},
       "a first code that is no byte"},
      {"method 8 of 13-bit codes",
       UnpackArcCrunchedDynamic,
       LowFirstCodes({{'A'}}, {13}),
       1,
       {},
       "codes of up to 13 bits, not 12"},
      {"method 8 without its width byte", UnpackArcCrunchedDynamic, {}, 0, {}, EndsEarly},
      {"more than declared", UnpackArcSquashed, LowFirstCodes({{'A'}, {'B'}, {257}}), 3, {}, PassesSize},
      {"fewer than declared", UnpackArcSquashed, LowFirstCodes({{'A'}, {'B'}, {257}}), 5, {}, EndsEarly},
  });
}

Bytes TwelveBits(std::vector<unsigned> codes) {
  Bytes bytes;
  for (std::size_t n = 0; n < codes.size(); ++n) {
    if (n % 2 == 0) {
      bytes.push_back(static_cast<std::uint8_t>(codes[n] >> 4));
      bytes.push_back(static_cast<std::uint8_t>((codes[n] & 0xF) << 4));
    } else {
      bytes.back() |= static_cast<std::uint8_t>(codes[n] >> 8);
      bytes.push_back(static_cast<std::uint8_t>(codes[n]));
    }
  }
  return bytes;
}

// Of the 4096 codes, the first code of a stream can be only one of the 256
// bytes' places; the second, one of those or the place the first step fills.
TEST(ArcStaticLzw, KnowsOnlyTheCodesItsTableHolds) {
  for (const Decoder decoder : {UnpackArcCrunchedPlain, UnpackArcCrunchedFastHash}) {
    std::set<std::uint8_t> bytes;
    unsigned placeOfA = 0;
    for (unsigned code = 0; code < 4096; ++code) {
      const Unpacked unpacked = decoder(TwelveBits({code}), 1, WholeMember);
      if (decoder == UnpackArcCrunchedFastHash && unpacked.problem == EndsEarly &&
          decoder(TwelveBits({code}), 0, WholeMember).Ok()) {
        bytes.insert(0x90);  // the run marker, which alone stands for nothing
        continue;
      }
      if (!unpacked.Ok()) {
        EXPECT_EQ(unpacked.problem, "a first code that is no byte");
        continue;
      }
      ASSERT_EQ(unpacked.bytes.size(), 1u);
      bytes.insert(unpacked.bytes[0]);
      if (unpacked.bytes[0] == 'A') placeOfA = code;
    }
    EXPECT_EQ(bytes.size(), 256u);
    int unknown = 0;
    int added = 0;
    for (unsigned code = 0; code < 4096; ++code) {
      const Unpacked unpacked = decoder(TwelveBits({placeOfA, code}), 3, WholeMember);
      if (unpacked.problem == "a code not yet in the table") ++unknown;
      if (unpacked.Ok()) {
        ++added;
        EXPECT_EQ(unpacked.bytes, Text("AAA"));
      }
    }
    EXPECT_EQ(unknown, 4096 - 257);
    EXPECT_EQ(added, 1);
  }
  // A stream of an odd number of codes ends in 4 bits of padding.
  const Bytes ab = test::CrunchStatic(Text("AB"), test::CrunchHash::MiddleOfSquare);
  ASSERT_EQ(ab.size(), 3u);
  const Bytes a = Bytes(ab.begin(), ab.begin() + 2);
  EXPECT_EQ(UnpackArcCrunchedPlain(a, 1).bytes, Text("A"));
  EXPECT_EQ(UnpackArcCrunchedPlain(Bytes(ab.begin(), ab.begin() + 1), 1).problem, EndsEarly);
}

// The members the real archivers get, chosen so that `arc` reaches each of
// its methods: stored (random bytes, an empty file, one byte), packed (runs),
// squeezed (few symbols at random), crunched or squashed (text, longer than
// the LZW table and than 64 KiB, and bytes of 0x90 among runs).
struct Member {
  std::string name;
  Bytes data;
};
// arc squeezes this member and writes its last run twice, so that `arc p`
// gives the run's bytes once more and finds the CRC-16 wrong; nomarch, as
// the decoder, ends the member at its size.
constexpr std::string_view SqueezedEndingInARun = "hexrun.txt";
std::vector<Member> ArchiverMembers() {
  Bytes marks = test::FewSymbols(4, 5000,
                                 "\x90\x90"
                                 "ab");
  marks.insert(marks.end(), 300, 0x90);
  return {
      {"text.txt", test::TextLines(2500)},
      {"runs.bin", test::ByteRuns(1, 20)},
      {"hex.txt", test::FewSymbols(2, 2000, "0123456789abcdef")},
      {std::string(SqueezedEndingInARun), Joined(test::FewSymbols(8, 3000, "0123456789abcdef"), Bytes(50, 'z'))},
      {"random.bin", test::RandomBytes(3, 70000)},
      {"empty.txt", {}},
      {"one.txt", Text("x")},
      {"marks.bin", marks},
      {"mixed.bin", Joined(Joined(test::TextLines(800), test::RandomBytes(5, 20000)), test::TextLines(900))},
  };
}

const Member* Named(const std::vector<Member>& members, const std::string& name) {
  for (const Member& member : members)
    if (member.name == name) return &member;
  return nullptr;
}

// What `nomarch -p` and `arc p` give of one member, of those asked and
// found; `arc p` ends each member it shows with a form feed, left out here.
struct Readers {
  bool nomarch = true;
  bool arc = true;
};
void ExpectToolsGive(const std::filesystem::path& folder, const std::string& member, const Bytes& expected,
                     Readers readers = {}) {
  const std::filesystem::path out = folder / "out";
  if (readers.nomarch && !test::ToolOnPath("nomarch").empty()) {
    ASSERT_TRUE(test::RunIn(folder, "nomarch -p test.arc '" + member + "'", out)) << member;
    EXPECT_EQ(test::ReadAll(out), expected) << "nomarch -p, " << member;
  }
  if (readers.arc && !test::ToolOnPath("arc").empty()) {
    ASSERT_TRUE(test::RunIn(folder, "arc p test.arc '" + member + "'", out)) << member;
    Bytes shown = test::ReadAll(out);
    ASSERT_FALSE(shown.empty()) << member;
    EXPECT_EQ(shown.back(), '\f') << member;
    shown.pop_back();
    EXPECT_EQ(shown, expected) << "arc p, " << member;
  }
}

// Truncated, each member's packed bytes give a problem or, when what was
// cut held no code, the very same bytes.
void ExpectTruncationsSafe(const ArcMember& member, const Bytes& expected) {
  const std::size_t step = member.packed.size() / 97 + 1;
  for (std::size_t length = 0; length < member.packed.size(); length += step) {
    const Unpacked unpacked = UnpackArcMethod(member.method, member.packed.first(length), member.size);
    if (unpacked.Ok()) {
      EXPECT_EQ(unpacked.bytes, expected) << member.name << " cut to " << length;
    }
  }
}

struct ArchiverCase {
  const char* command;  // arc's command and options
  std::set<int> methods;
};

void PrintTo(const ArchiverCase& c, std::ostream* out) { *out << "arc " << c.command; }

class ArcByTheArchiver : public testing::TestWithParam<ArchiverCase> {};

TEST_P(ArcByTheArchiver, EveryMemberIsWhatTheToolsGive) {
  if (test::ToolOnPath("arc").empty()) GTEST_SKIP() << "no arc on the PATH";
  const test::ScratchFolder folder;
  const std::vector<Member> members = ArchiverMembers();
  std::string names;
  for (const Member& member : members) {
    test::WriteAll(folder.Path() / member.name, member.data);
    names += " " + member.name;
  }
  ASSERT_TRUE(test::RunIn(folder.Path(), std::string("arc ") + GetParam().command + " test.arc" + names,
                          folder.Path() / "arc.log"));
  const Bytes archive = test::ReadAll(folder.Path() / "test.arc");
  const ArcListing listing = ListArc(archive);
  ASSERT_TRUE(listing.Ok()) << listing.problem;
  ASSERT_EQ(listing.members.size(), members.size());
  std::set<int> methods;
  for (const ArcMember& member : listing.members) {
    SCOPED_TRACE(member.name);
    const Member* original = Named(members, member.name);
    ASSERT_NE(original, nullptr);
    methods.insert(member.method);
    if (member.name == SqueezedEndingInARun) {
      EXPECT_EQ(member.method, 4);
    }
    EXPECT_EQ(member.size, original->data.size());
    EXPECT_TRUE(member.notRead.empty());
    const Unpacked unpacked = UnpackArcMember(member);
    ASSERT_TRUE(unpacked.Ok()) << unpacked.problem;
    EXPECT_EQ(unpacked.bytes, original->data);
    ExpectToolsGive(folder.Path(), member.name, unpacked.bytes, {true, member.name != SqueezedEndingInARun});
    ExpectTruncationsSafe(member, original->data);
  }
  EXPECT_EQ(methods, GetParam().methods);
}

INSTANTIATE_TEST_SUITE_P(Methods, ArcByTheArchiver,
                         testing::Values(ArchiverCase{"a", {2, 3, 4, 8}}, ArchiverCase{"aq", {2, 3, 4, 9}}),
                         [](const testing::TestParamInfo<ArchiverCase>& info) {
                           return info.index == 0 ? std::string("Crunching") : std::string("Squashing");
                         });

// The methods no archiver here writes (1, the older stored header; 3 alone,
// which arc only chooses; 5 to 7, the first LZW methods), packed here, read
// by the decoders and by the real extractors: nomarch reads no method 7,
// and arc gives a byte for an LZW stream of no codes (it stores an empty
// file instead), so that member is not asked of it.
struct PackedHereCase {
  int method;
  bool nomarchReads;
};

void PrintTo(const PackedHereCase& c, std::ostream* out) { *out << "method " << c.method; }

class ArcPackedHere : public testing::TestWithParam<PackedHereCase> {};

TEST_P(ArcPackedHere, EveryMemberIsItsDataAndWhatTheToolsGive) {
  const int method = GetParam().method;
  std::vector<Member> members = ArchiverMembers();
  members.push_back({"full.txt", Joined(test::TextLines(4000), test::RandomBytes(6, 30000))});
  std::vector<test::ArcEntry> entries;
  for (const Member& member : members) entries.push_back(test::PackedEntry(method, member.name, member.data));
  const Bytes archive = test::ArcArchive(entries);
  const ArcListing listing = ListArc(archive);
  ASSERT_TRUE(listing.Ok()) << listing.problem;
  ASSERT_EQ(listing.members.size(), members.size());
  for (std::size_t n = 0; n < members.size(); ++n) {
    SCOPED_TRACE(members[n].name);
    const ArcMember& member = listing.members[n];
    EXPECT_EQ(member.method, method);
    EXPECT_EQ(member.name, members[n].name);
    const Unpacked unpacked = UnpackArcMember(member);
    ASSERT_TRUE(unpacked.Ok()) << unpacked.problem;
    EXPECT_EQ(unpacked.bytes, members[n].data);
    ExpectTruncationsSafe(member, members[n].data);
  }
  const bool nomarch = GetParam().nomarchReads && !test::ToolOnPath("nomarch").empty();
  if (!nomarch && test::ToolOnPath("arc").empty()) GTEST_SKIP() << "no arc on the PATH to read the archive too";
  const test::ScratchFolder folder;
  test::WriteAll(folder.Path() / "test.arc", archive);
  for (const Member& member : members)
    ExpectToolsGive(folder.Path(), member.name, member.data,
                    {GetParam().nomarchReads, method < 5 || !member.data.empty()});
}

INSTANTIATE_TEST_SUITE_P(Methods, ArcPackedHere,
                         testing::Values(PackedHereCase{1, true}, PackedHereCase{2, true}, PackedHereCase{3, true},
                                         PackedHereCase{5, true}, PackedHereCase{6, true}, PackedHereCase{7, false}),
                         [](const testing::TestParamInfo<PackedHereCase>& info) {
                           return "Method" + std::to_string(info.param.method);
                         });

// A small archive of a stored, a packed and a crunched member, and the
// offsets of its parts.
struct SmallArchive {
  Bytes bytes;
  std::size_t secondHeader = 0;
  std::size_t thirdHeader = 0;
};
SmallArchive MakeSmallArchive() {
  const std::vector<test::ArcEntry> entries = {
      test::PackedEntry(2, "STORED.TXT", test::TextLines(3)),
      test::PackedEntry(3, "RUNS.BIN", test::ByteRuns(7, 5)),
      test::PackedEntry(8 - 1, "CRUNCHED.TXT", test::TextLines(40)),
  };
  SmallArchive archive{test::ArcArchive(entries)};
  archive.secondHeader = 29 + entries[0].packed.size();
  archive.thirdHeader = archive.secondHeader + 29 + entries[1].packed.size();
  return archive;
}

TEST(ArcListing, GivesEachMembersFields) {
  const SmallArchive archive = MakeSmallArchive();
  const ArcListing listing = ListArc(archive.bytes);
  ASSERT_TRUE(listing.Ok()) << listing.problem;
  ASSERT_EQ(listing.members.size(), 3u);
  const ArcMember& stored = listing.members[0];
  EXPECT_EQ(stored.name, "STORED.TXT");
  EXPECT_EQ(stored.method, 2);
  EXPECT_EQ(stored.size, test::TextLines(3).size());
  EXPECT_EQ(stored.crc, ArcCrc16(test::TextLines(3)));
  EXPECT_EQ(stored.date, (1993 - 1980) << 9 | 6 << 5 | 15);
  EXPECT_EQ(stored.time, 12 << 11);
  EXPECT_EQ(stored.packed.data(), archive.bytes.data() + 29);
  EXPECT_EQ(listing.members[1].name, "RUNS.BIN");
  EXPECT_EQ(listing.members[1].packed.data(), archive.bytes.data() + archive.secondHeader + 29);
  EXPECT_EQ(listing.members[2].method, 7);
  // A name of 12 characters fills its field but for the NUL.
  const Bytes longNamed = test::ArcArchive({test::PackedEntry(2, "TWELVE_CHARS", Text("12"))});
  const ArcListing longName = ListArc(longNamed);
  ASSERT_EQ(longName.members.size(), 1u);
  EXPECT_EQ(longName.members[0].name, "TWELVE_CHARS");
  // An archive of no members is its end marker alone.
  const ArcListing empty = ListArc(Bytes{0x1A, 0});
  EXPECT_TRUE(empty.Ok());
  EXPECT_TRUE(empty.members.empty());
}

TEST(ArcListing, NamesTheMethodsItDoesNotRead) {
  const struct {
    int method;
    const char* reason;
  } cases[] = {
      {10, "crushed (method 10) is not read"}, {11, "distilled (method 11) is not read"}, {12, "method 12 is not read"},
      {30, "method 30 is not read"},           {255, "method 255 is not read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    test::ArcEntry entry = test::PackedEntry(2, "LATER.BIN", Text("packed by a later archiver"));
    entry.method = c.method;
    const Bytes archive = test::ArcArchive({entry, test::PackedEntry(2, "NEXT.TXT", Text("next"))});
    const ArcListing listing = ListArc(archive);
    ASSERT_TRUE(listing.Ok()) << listing.problem;
    ASSERT_EQ(listing.members.size(), 2u);
    EXPECT_EQ(listing.members[0].notRead, c.reason);
    EXPECT_EQ(UnpackArcMember(listing.members[0]).problem, c.reason);
    EXPECT_EQ(UnpackArcMember(listing.members[1]).bytes, Text("next"));
  }
}

TEST(ArcListing, ADamagedArchiveIsAProblemOfTheWholeListing) {
  const SmallArchive archive = MakeSmallArchive();
  const std::size_t end = archive.bytes.size();
  const auto cut = [&](std::size_t length) { return Bytes(archive.bytes.begin(), archive.bytes.begin() + length); };
  const auto changed = [&](std::size_t at, std::uint8_t value) {
    Bytes bytes = archive.bytes;
    bytes[at] = value;
    return bytes;
  };
  const struct {
    const char* what;
    Bytes bytes;
    std::string problem;
  } cases[] = {
      {"no bytes", {}, "the archive ends without its end marker at offset 0"},
      {"no end marker", cut(end - 2), "the archive ends without its end marker at offset " + std::to_string(end - 2)},
      {"the end marker's mark alone", cut(end - 1),
       "the archive ends without its end marker at offset " + std::to_string(end - 2)},
      {"cut inside a member's bytes", cut(archive.thirdHeader - 5),
       "packed bytes that pass the end of the archive at offset " + std::to_string(archive.secondHeader)},
      {"cut inside a header", cut(archive.secondHeader + 20),
       "a header cut short at offset " + std::to_string(archive.secondHeader)},
      {"no header mark", changed(0, 0x1B), "no header mark (0x1A) at offset 0"},
      {"a packed size past the end", changed(archive.thirdHeader + 18, 0x7F),
       "packed bytes that pass the end of the archive at offset " + std::to_string(archive.thirdHeader)},
      {"a packed size short of the next header",
       changed(archive.secondHeader + 15, archive.bytes[archive.secondHeader + 15] - 1),
       "no header mark (0x1A) at offset " + std::to_string(archive.thirdHeader - 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ArcListing listing = ListArc(c.bytes);
    EXPECT_EQ(listing.problem, c.problem);
  }
}

TEST(ArcMemberDamage, ADamagedMemberIsAProblemNeverWrongBytes) {
  const SmallArchive archive = MakeSmallArchive();
  const auto member = [&](Bytes bytes, std::size_t index) {
    const ArcListing listing = ListArc(bytes);
    EXPECT_TRUE(listing.Ok()) << listing.problem;
    return listing.members.size() > index ? UnpackArcMember(listing.members[index]) : NotUnpacked("not listed");
  };
  const auto changed = [&](std::size_t at, std::uint8_t value) {
    Bytes bytes = archive.bytes;
    bytes[at] = value;
    return bytes;
  };
  const auto flipped = [&](std::size_t at) { return changed(at, archive.bytes[at] ^ 0x24); };
  const std::size_t firstData = 29;
  const std::size_t thirdData = archive.thirdHeader + 29;
  const struct {
    const char* what;
    Bytes bytes;
    std::size_t member;
    std::string problem;
  } cases[] = {
      {"a stored byte flipped", flipped(firstData + 3), 0, "the CRC-16 does not match"},
      {"a crunched byte flipped", flipped(thirdData + 20), 2, "a code not yet in the table"},
      {"the CRC-16 changed", changed(23, archive.bytes[23] ^ 1), 0, "the CRC-16 does not match"},
      {"a stored size one too small", changed(25, archive.bytes[25] - 1), 0, PassesSize},
      {"a stored size one too large", changed(25, archive.bytes[25] + 1), 0, EndsEarly},
      {"a crunched size one too small", changed(archive.thirdHeader + 25, archive.bytes[archive.thirdHeader + 25] - 1),
       2, PassesSize},
      {"a crunched size one too large", changed(archive.thirdHeader + 25, archive.bytes[archive.thirdHeader + 25] + 1),
       2, EndsEarly},
      {"a method past those read", changed(archive.thirdHeader + 1, 10), 2, "crushed (method 10) is not read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(member(c.bytes, c.member).problem, c.problem);
  }
  // Every byte of the crunched member flipped in turn: a problem, or (when
  // the flip changed nothing the CRC-16 sees) the very bytes.
  const Bytes expected = test::TextLines(40);
  for (std::size_t at = thirdData; at < archive.bytes.size() - 2; ++at) {
    const Unpacked unpacked = member(flipped(at), 2);
    if (unpacked.Ok()) {
      EXPECT_EQ(unpacked.bytes, expected) << "flipped at " << at;
    }
  }
}

}  // namespace
}  // namespace qbbs
