// LHA archives read member by member through liblhasa: which bytes are
// taken for an LHA archive, the archives that jlha makes at each header
// level and method against what lhasa extracts from them, archives put
// together here byte by byte for what no tool here writes, and damage.
#include "qbbsconf/archive/lha_source.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <lhasa.h>

#include "examples/generator/demo_board.h"
#include "tests/support/external_tool.h"

namespace qbbs {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The CRC-16 of LHA: polynomial 0x8005 taken lowest bit first, from 0.
std::uint16_t Crc16(const Bytes& bytes) {
  unsigned crc = 0;
  for (const std::uint8_t byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001u : crc >> 1;
  }
  return static_cast<std::uint16_t>(crc);
}

void Put(Bytes& out, std::uint64_t value, int size) {
  for (int i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// One member as its header declares it; the length and CRC-16 default to
// those of `packed` (a stored member).
struct RawMember {
  std::string method = "-lh0-";
  std::string name;  // as stored: '\' between folders at level 0, '/' at level 2
  Bytes packed{};
  std::optional<std::uint32_t> length{};
  std::optional<std::uint16_t> crc{};
  int level = 0;
  std::uint8_t system = 'M';                // the level 2 header's operating system
  std::optional<std::uint16_t> unixMode{};  // a level 2 header's Unix permissions, with the file's type
  std::vector<std::pair<std::uint8_t, std::string>> extended{};  // further extended headers of level 2
};

// A level 0 header: its size and checksum, method, sizes, DOS time,
// attribute, level, name and CRC-16.
Bytes Level0Header(const RawMember& member) {
  Bytes header(member.method.begin(), member.method.end());
  Put(header, member.packed.size(), 4);
  Put(header, member.length.value_or(static_cast<std::uint32_t>(member.packed.size())), 4);
  Put(header, 0x00210000, 4);
  header.push_back(0x20);
  header.push_back(0);
  header.push_back(static_cast<std::uint8_t>(member.name.size()));
  header.insert(header.end(), member.name.begin(), member.name.end());
  Put(header, member.crc.value_or(Crc16(member.packed)), 2);
  std::uint8_t sum = 0;
  for (const std::uint8_t byte : header) sum = static_cast<std::uint8_t>(sum + byte);
  header.insert(header.begin(), {static_cast<std::uint8_t>(header.size()), sum});
  return header;
}

// A level 2 header, the name in an extended header of its own (a folder's
// part, with 0xFF between folders, in another).
Bytes Level2Header(const RawMember& member) {
  Bytes header;
  Put(header, 0, 2);  // its size, filled in below
  for (const char c : member.method) header.push_back(static_cast<std::uint8_t>(c));
  Put(header, member.packed.size(), 4);
  Put(header, member.length.value_or(static_cast<std::uint32_t>(member.packed.size())), 4);
  Put(header, 0, 4);
  header.push_back(0x20);
  header.push_back(2);
  Put(header, member.crc.value_or(Crc16(member.packed)), 2);
  header.push_back(member.system);
  std::string folder, name = member.name;
  if (const std::size_t slash = name.rfind('/'); slash != std::string::npos) {
    folder = name.substr(0, slash + 1);
    name = name.substr(slash + 1);
    std::replace(folder.begin(), folder.end(), '/', '\xFF');
  }
  auto extended = [&header](std::uint8_t type, const std::string& data) {
    Put(header, 3 + data.size(), 2);
    header.push_back(type);
    header.insert(header.end(), data.begin(), data.end());
  };
  if (!name.empty()) extended(0x01, name);
  if (!folder.empty()) extended(0x02, folder);
  if (member.unixMode) extended(0x50, {static_cast<char>(*member.unixMode), static_cast<char>(*member.unixMode >> 8)});
  for (const auto& [type, data] : member.extended) extended(type, data);
  Put(header, 0, 2);
  header[0] = static_cast<std::uint8_t>(header.size());
  header[1] = static_cast<std::uint8_t>(header.size() >> 8);
  return header;
}

// The members one after another, and the zero byte that ends the archive.
Bytes ArchiveOf(const std::vector<RawMember>& members) {
  Bytes out;
  for (const RawMember& member : members) {
    const Bytes header = member.level == 2 ? Level2Header(member) : Level0Header(member);
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), member.packed.begin(), member.packed.end());
  }
  out.push_back(0);
  return out;
}

struct GotMember {
  MemberHeader header;
  Bytes bytes;
  bool operator==(const GotMember& other) const {
    return header.path == other.header.path && header.kind == other.header.kind &&
           header.target == other.header.target && header.size == other.header.size &&
           header.notRead == other.header.notRead && bytes == other.bytes;
  }
};

struct Listing {
  std::vector<GotMember> members;
  std::string failure;  // empty when every member was read to its end
};

// Every member, each one's bytes read to their end (in pieces of `piece`
// bytes) where they can be read.
Listing ReadAll(const ArchiveInput& input, std::size_t piece = 4096) {
  Listing listing;
  std::unique_ptr<MemberSource> source = OpenLhaSource(input, listing.failure);
  if (!source) return listing;
  for (;;) {
    GotMember member;
    const MemberSource::Step step = source->Next(member.header, listing.failure);
    if (step == MemberSource::Step::End) break;
    if (step == MemberSource::Step::Failed) return listing;
    if (member.header.kind == MemberKind::Regular && member.header.notRead.empty()) {
      Bytes room(piece);
      for (std::ptrdiff_t got; (got = source->Read(room, listing.failure)) != 0;) {
        if (got < 0) return listing;
        member.bytes.insert(member.bytes.end(), room.begin(), room.begin() + got);
      }
    } else if (!source->Skip(listing.failure)) {
      return listing;
    }
    listing.members.push_back(std::move(member));
  }
  listing.failure = source->Finish([](std::size_t) { return true; });
  return listing;
}

Listing ReadAll(const Bytes& archive, std::size_t piece = 4096) { return ReadAll({-1, archive}, piece); }

std::vector<std::string> PathsOf(const Listing& listing) {
  std::vector<std::string> paths;
  for (const GotMember& member : listing.members) paths.push_back(member.header.path);
  return paths;
}

Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return text;
}

// The method at offset 2 is the signature; a first header whose level,
// size or checksum is wrong is a damaged LHA archive, named as such, never
// a file passed over as no archive.
TEST(LhaSignature, IsAMethodAtTheStartAndAFirstHeaderUnlikeOneOfLevel0To3IsDamage) {
  const Bytes level0 = ArchiveOf({{.name = "BBS\\QUICKCFG.DAT", .packed = BytesOf("data")}});
  const Bytes level2 = ArchiveOf({{.name = "BBS/QUICKCFG.DAT", .packed = BytesOf("data"), .level = 2}});
  auto changed = [](Bytes bytes, std::size_t at, std::uint8_t value) {
    bytes[at] = value;
    return bytes;
  };
  auto withMethod = [](const std::string& method) { return ArchiveOf({{.method = method, .name = "A"}}); };
  Bytes afterAByte = level0;
  afterAByte.insert(afterAByte.begin(), 'M');
  const std::string damaged = "a damaged LHA header at byte 0: ";
  struct Case {
    const char* what;
    Bytes head;
    bool taken;
    std::string damage;  // why OpenLhaSource refuses it; empty when it opens
  };
  const Case cases[] = {
      {"a level 0 header", level0, true, ""},
      {"a level 2 header", level2, true, ""},
      {"a level 0 header's first 22 bytes", Bytes(level0.begin(), level0.begin() + 22), true, ""},
      {"one byte fewer", Bytes(level0.begin(), level0.begin() + 21), true,
       damaged + "the archive ends within its first header"},
      {"a level 0 header whose checksum is off by one", changed(level0, 1, level0[1] + 1), true,
       damaged + "its checksum does not match"},
      {"a level 0 header shorter than its least size", changed(level0, 0, 21), true,
       damaged + "its size does not hold its fields"},
      {"a name longer than its header", changed(level0, 21, 200), true, damaged + "its size does not hold its fields"},
      {"a level 2 header shorter than its least size", changed(level2, 0, 25), true,
       damaged + "its size does not hold its fields"},
      {"a level 3 header with length fields of 2 bytes", changed(changed(level2, 20, 3), 0, 2), true,
       damaged + "its size fields are not 4 bytes"},
      {"a level 3 header with length fields of 4 bytes", changed(changed(changed(level2, 20, 3), 0, 4), 1, 0), true,
       ""},
      {"a header of level 4", changed(level2, 20, 4), true, damaged + "header level 4, which no LHA archiver writes"},
      {"the method -lzs-", withMethod("-lzs-"), true, ""},
      {"the method -pm2-", withMethod("-pm2-"), true, ""},
      {"the method -lhd-", withMethod("-lhd-"), true, ""},
      {"the method -lz7-", withMethod("-lz7-"), false, "no LHA header at its start"},
      {"the method -pms-", withMethod("-pms-"), false, "no LHA header at its start"},
      {"the method -xx5-", withMethod("-xx5-"), false, "no LHA header at its start"},
      {"the method -lh5 without its closing dash", withMethod("-lh5_"), false, "no LHA header at its start"},
      {"a self-extractor's first byte before the header", afterAByte, false, "no LHA header at its start"},
      {"a text", BytesOf("This is the board's configuration, as a text file of its own.\r\n"), false,
       "no LHA header at its start"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HasLhaSignature(c.head), c.taken) << c.what;
    std::string failure;
    const std::unique_ptr<MemberSource> source = OpenLhaSource({-1, c.head}, failure);
    EXPECT_EQ(failure, c.damage) << c.what;
    EXPECT_EQ(source != nullptr, c.damage.empty()) << c.what;
  }
}

TEST(LhaByHand, StoredMethodsAreReadAndAMethodLiblhasaLacksIsNamed) {
  const Bytes data = BytesOf("QuickBBS 2.75 board file bytes, stored as they are");
  const Listing listing = ReadAll(ArchiveOf({{.method = "-lh0-", .name = "LH0.DAT", .packed = data},
                                             {.method = "-lz4-", .name = "LZ4.DAT", .packed = data},
                                             {.method = "-pm0-", .name = "PM0.DAT", .packed = data, .level = 2},
                                             {.method = "-lh9-", .name = "LH9.DAT", .packed = data}}));
  ASSERT_EQ(listing.failure, "");
  ASSERT_EQ(PathsOf(listing), (std::vector<std::string>{"LH0.DAT", "LZ4.DAT", "PM0.DAT", "LH9.DAT"}));
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(listing.members[i].bytes, data) << listing.members[i].header.path;
    EXPECT_EQ(listing.members[i].header.size, data.size());
    EXPECT_EQ(listing.members[i].header.notRead, "");
  }
  EXPECT_EQ(listing.members[3].header.notRead, "compressed with -lh9-, not read");
  EXPECT_EQ(listing.members[3].header.size, data.size());
}

// The methods liblhasa names in its decoders' table: each one it decodes is
// handed to its decoder (bytes packed by no method fail their check there),
// and each it lacks, the -lh2- and -lh3- of LHarc's tests among them in
// older versions of the library, is named.
TEST(LhaByHand, EveryMethodLiblhasaDecodesGoesToItsDecoderAndEveryOtherIsNamed) {
  const char* const methods[] = {"-lh0-", "-lh1-", "-lh2-", "-lh3-", "-lh4-", "-lh5-", "-lh6-", "-lh7-",
                                 "-lhx-", "-lz4-", "-lz5-", "-lzs-", "-pm0-", "-pm1-", "-pm2-"};
  const Bytes packed = BytesOf("not packed by any method: a damaged stream to every decoder but a stored one");
  std::size_t decoded = 0;
  for (const char* method : methods) {
    std::string name = method;
    const bool known = lha_decoder_for_name(name.data()) != nullptr;
    const bool stored = name == "-lh0-" || name == "-lz4-" || name == "-pm0-";
    const Listing listing = ReadAll(
        ArchiveOf({{.method = method,
                    .name = "BOARD.DAT",
                    .packed = packed,
                    .length = 40,
                    .crc = stored ? Crc16(Bytes(packed.begin(), packed.begin() + 40)) : std::uint16_t{0x1234}}}));
    if (!known) {
      ASSERT_EQ(listing.failure, "") << method;
      ASSERT_EQ(listing.members.size(), 1u) << method;
      EXPECT_EQ(listing.members[0].header.notRead, "compressed with " + name + ", not read");
      continue;
    }
    ++decoded;
    if (stored) {
      ASSERT_EQ(listing.failure, "") << method;
      EXPECT_EQ(listing.members[0].bytes, Bytes(packed.begin(), packed.begin() + 40)) << method;
    } else {
      EXPECT_TRUE(listing.failure.starts_with("BOARD.DAT: ")) << method << ": " << listing.failure;
    }
  }
  EXPECT_GE(decoded, 12u) << "liblhasa 0.3 decodes -lh0- -lh1- -lh4- to -lh7- -lhx- -lz4- -lz5- -lzs- -pm0- to -pm2-";
}

TEST(LhaByHand, FoldersAreNoFilesAndALinkNamesItsTarget) {
  const Listing listing = ReadAll(ArchiveOf(
      {{.method = "-lhd-", .name = "BBS\\"},
       {.method = "-lhd-", .name = "BBS/LINK.DAT|QUICKCFG.DAT", .level = 2, .system = 'U', .unixMode = 0120777},
       {.name = "BBS\\QUICKCFG.DAT", .packed = BytesOf("x")}}));
  ASSERT_EQ(listing.failure, "");
  ASSERT_EQ(listing.members.size(), 3u);
  EXPECT_EQ(listing.members[0].header.kind, MemberKind::Other);
  EXPECT_EQ(listing.members[0].header.path, "BBS/");
  EXPECT_EQ(listing.members[1].header.kind, MemberKind::SymbolicLink);
  EXPECT_EQ(listing.members[1].header.path, "BBS/LINK.DAT");
  EXPECT_EQ(listing.members[1].header.target, "QUICKCFG.DAT");
  EXPECT_EQ(listing.members[2].header.kind, MemberKind::Regular);
  EXPECT_EQ(listing.members[2].header.path, "BBS/QUICKCFG.DAT");
}

// The types of extended headers are covered by no checksum but the CRC-16
// of the header, which is one of them: a name given twice, or a name given
// to a folder, is a damaged header.
TEST(LhaByHand, ExtendedHeadersThatNameTheMemberTwiceAreADamagedHeader) {
  const std::string twice = "its extended headers name the member more than once";
  struct Case {
    const char* what;
    RawMember member;
    std::string damage;  // empty: read
  };
  const Case cases[] = {
      {"a file named once", {.name = "BBS/QUICKCFG.DAT", .level = 2}, ""},
      {"a file with a comment", {.name = "BBS/QUICKCFG.DAT", .level = 2, .extended = {{0x3F, "a comment"}}}, ""},
      {"a file named twice", {.name = "BBS/QUICKCFG.DAT", .level = 2, .extended = {{0x01, "\x5D\x3D"}}}, twice},
      {"a file in two folders", {.name = "BBS/QUICKCFG.DAT", .level = 2, .extended = {{0x02, "\x5D\x3D"}}}, twice},
      {"a folder", {.method = "-lhd-", .name = "BBS/", .level = 2}, ""},
      {"a folder with a file's name",
       {.method = "-lhd-", .name = "BBS/", .level = 2, .extended = {{0x01, "\x5D\x3D"}}},
       "it is a folder's, and names a file as well"},
  };
  for (const Case& c : cases) {
    const Listing listing = ReadAll(ArchiveOf({{.name = "README.TXT", .packed = BytesOf("x")}, c.member}));
    if (!c.damage.empty()) {
      const std::size_t at = Level0Header({.name = "README.TXT"}).size() + 1;
      EXPECT_EQ(listing.failure, "a damaged LHA header at byte " + std::to_string(at) + ": " + c.damage) << c.what;
    } else {
      EXPECT_EQ(listing.failure, "") << c.what;
      EXPECT_EQ(listing.members.size(), 2u) << c.what;
    }
  }
}

TEST(LhaByHand, NamesKeepTheLetterCaseTheyAreStoredIn) {
  struct Case {
    std::string stored;
    int level;
    std::uint8_t system;
    std::string path;
  };
  const Case cases[] = {
      {"BBS\\QUICKCFG.DAT", 0, 'M', "BBS/QUICKCFG.DAT"},
      {"bbs\\quickcfg.dat", 0, 'M', "bbs/quickcfg.dat"},
      {"Bbs\\QuickCfg.Dat", 0, 'M', "Bbs/QuickCfg.Dat"},
      {"BBS/QUICKCFG.DAT", 0, 'M', "BBS/QUICKCFG.DAT"},
      {"BBS/QUICKCFG.DAT", 2, 'M', "BBS/QUICKCFG.DAT"},
      {"BBS/QUICKCFG.DAT", 2, 0, "BBS/QUICKCFG.DAT"},
      {"bbs/quickcfg.dat", 2, 'M', "bbs/quickcfg.dat"},
      {"BBS/QUICKCFG.DAT", 2, 'U', "BBS/QUICKCFG.DAT"},
      {"QUICKCFG.1", 0, 'M', "QUICKCFG.1"},
  };
  for (const Case& c : cases) {
    const Listing listing =
        ReadAll(ArchiveOf({{.name = c.stored, .packed = BytesOf("x"), .level = c.level, .system = c.system}}));
    ASSERT_EQ(listing.failure, "") << c.stored;
    EXPECT_EQ(PathsOf(listing), std::vector<std::string>{c.path}) << c.stored << " at level " << c.level;
  }
}

TEST(LhaByHand, AMemberWhoseBytesAreNotTheOnesDeclaredFailsItsLastRead) {
  const Bytes data = BytesOf("0123456789");
  struct Case {
    const char* what;
    RawMember member;
    std::string failure;  // empty: read, with `bytes`
    Bytes bytes{};
  };
  const Case cases[] = {
      {"a CRC-16 one off",
       {.name = "MSGCFG.DAT", .packed = data, .crc = static_cast<std::uint16_t>(Crc16(data) ^ 1)},
       "MSGCFG.DAT: its bytes do not match the CRC-16 of its header"},
      {"fewer stored bytes than declared",
       {.name = "MSGCFG.DAT", .packed = data, .length = 12},
       "MSGCFG.DAT: its packed bytes end after 10 of its 12 bytes"},
      {"more stored bytes than declared",
       {.name = "MSGCFG.DAT", .packed = data, .length = 4, .crc = Crc16(BytesOf("0123"))},
       "",
       BytesOf("0123")},
      {"an empty member with a CRC-16 of bytes",
       {.name = "MSGCFG.DAT", .packed = {}, .crc = 0x4F2A},
       "MSGCFG.DAT: its bytes do not match the CRC-16 of its header"},
      {"an empty member", {.name = "MSGCFG.DAT"}, "", {}},
  };
  for (const Case& c : cases) {
    for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{4096}}) {
      const Listing listing = ReadAll(ArchiveOf({c.member}), piece);
      EXPECT_EQ(listing.failure, c.failure) << c.what << ", read " << piece << " at a time";
      if (c.failure.empty()) {
        ASSERT_EQ(listing.members.size(), 1u) << c.what;
        EXPECT_EQ(listing.members[0].bytes, c.bytes) << c.what;
      }
    }
  }
}

TEST(LhaByHand, ACutArchiveFailsWhereverItIsCut) {
  const Bytes whole = ArchiveOf({{.method = "-lhd-", .name = "BBS\\"},
                                 {.name = "BBS\\QUICKCFG.DAT", .packed = BytesOf("the configuration")},
                                 {.name = "BBS/MSGCFG.DAT", .packed = BytesOf("the message areas"), .level = 2}});
  const Listing intact = ReadAll(whole);
  ASSERT_EQ(intact.failure, "");
  ASSERT_EQ(intact.members.size(), 3u);
  for (std::size_t size = 22; size < whole.size(); ++size) {
    const Listing cut = ReadAll(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size)));
    EXPECT_NE(cut.failure, "") << "cut to " << size << " of " << whole.size() << " bytes";
  }
  EXPECT_EQ(ReadAll(Bytes(whole.begin(), whole.end() - 1)).failure,
            "the archive ends at byte " + std::to_string(whole.size() - 1) +
                " without the zero byte that ends an LHA archive, after BBS/MSGCFG.DAT");
  const std::size_t secondHeader = Level0Header({.method = "-lhd-", .name = "BBS\\"}).size();
  Bytes lostFirstByte = whole;
  lostFirstByte[secondHeader] = 0;
  EXPECT_EQ(ReadAll(lostFirstByte).failure,
            "a damaged LHA header at byte " + std::to_string(secondHeader) + ", after BBS/");
  Bytes cutInData(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(secondHeader + 43));
  EXPECT_EQ(ReadAll(cutInData).failure, "BBS/QUICKCFG.DAT: the archive ends 3 bytes into its 17 packed bytes");
}

TEST(LhaByHand, WhatFollowsTheEndingZeroAndIsNoHeaderIsNotRead) {
  Bytes archive = ArchiveOf({{.name = "QUICKCFG.DAT", .packed = BytesOf("the configuration")}});
  const Listing plain = ReadAll(archive);
  for (const std::uint8_t padding : {std::uint8_t{0}, std::uint8_t{0x1A}}) archive.push_back(padding);
  const std::string note = "Downloaded from the board's file area";
  archive.insert(archive.end(), note.begin(), note.end());
  const Listing padded = ReadAll(archive);
  EXPECT_EQ(padded.failure, "");
  EXPECT_EQ(padded.members, plain.members);
}

// An LHA archive in a file, read through its descriptor, gives what its
// bytes give.
TEST(LhaByHand, AFileGivesWhatItsBytesGive) {
  const test::TemporaryFolder folder;
  const Bytes archive = ArchiveOf({{.name = "BBS\\QUICKCFG.DAT", .packed = BytesOf("the configuration")},
                                   {.name = "BBS\\MSGCFG.DAT", .packed = BytesOf("message areas"), .length = 20}});
  const fs::path path = folder.Write("BOARD.LZH", archive);
  const int fd = open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  const Listing fromFile = ReadAll(ArchiveInput{fd, {}});
  close(fd);
  const Listing fromBytes = ReadAll(archive);
  EXPECT_EQ(fromFile.failure, "BBS/MSGCFG.DAT: its packed bytes end after 13 of its 20 bytes");
  EXPECT_EQ(fromFile.failure, fromBytes.failure);
  EXPECT_EQ(fromFile.members, fromBytes.members);
}

// The board's files and a note, each as it is on disk in BBS/.
std::map<std::string, Bytes> BoardFolderFiles() {
  std::map<std::string, Bytes> files;
  for (const build::BoardFile& file : build::DemoBoardFiles()) files["BBS/" + file.name] = file.bytes;
  std::string note;
  for (int line = 0; line < 200; ++line) note += "Line " + std::to_string(line) + " of this board's notes.\r\n";
  files["BBS/README.TXT"] = BytesOf(note);
  return files;
}

struct JlhaCase {
  const char* name;
  const char* options;  // jlha's: the header level, then the method
  const char* method;   // that lhasa lists for the notes, which every method packs
};

void PrintTo(const JlhaCase& c, std::ostream* out) { *out << c.name; }

const JlhaCase JlhaCases[] = {
    {"Level0Lh0", "a0zq", "-lh0-"},  {"Level1Lh0", "a1zq", "-lh0-"},  {"Level2Lh0", "a2zq", "-lh0-"},
    {"Level0Lh5", "a0o5q", "-lh5-"}, {"Level1Lh5", "a1o5q", "-lh5-"}, {"Level2Lh5", "a2o5q", "-lh5-"},
    {"Level0Lh6", "a0o6q", "-lh6-"}, {"Level1Lh6", "a1o6q", "-lh6-"}, {"Level2Lh6", "a2o6q", "-lh6-"},
    {"Level0Lh7", "a0o7q", "-lh7-"}, {"Level1Lh7", "a1o7q", "-lh7-"}, {"Level2Lh7", "a2o7q", "-lh7-"},
};

// The archive jlha makes of BBS/ with the case's options, in `folder`.
Bytes JlhaArchive(const JlhaCase& c, const test::TemporaryFolder& folder) {
  const fs::path jlha = test::FindOnPath("jlha");
  fs::create_directories(folder.Path() / "BBS");
  for (const auto& [name, bytes] : BoardFolderFiles()) folder.Write(name, bytes);
  const test::ToolRun made = test::RunTool(jlha, {c.options, "BOARD.LZH", "BBS"}, folder.Path());
  EXPECT_EQ(made.status, 0) << made.errors;
  return ReadFile(folder.Path() / "BOARD.LZH");
}

class LhaByJlha : public ::testing::TestWithParam<JlhaCase> {};

TEST_P(LhaByJlha, EveryMemberIsTheFolderFileAndWhatLhasaExtracts) {
  const JlhaCase& c = GetParam();
  if (test::FindOnPath("jlha").empty()) GTEST_SKIP() << "no jlha on the PATH";
  const fs::path lhasa = test::FindOnPath("lhasa");
  if (lhasa.empty()) GTEST_SKIP() << "no lhasa on the PATH";
  const test::TemporaryFolder folder;
  const Bytes archive = JlhaArchive(c, folder);
  ASSERT_TRUE(HasLhaSignature(archive));
  const test::ToolRun listed = test::RunTool(lhasa, {"v", "BOARD.LZH"}, folder.Path());
  ASSERT_EQ(listed.status, 0) << listed.errors;
  const std::string listing(listed.output.begin(), listed.output.end());
  const std::size_t notes = listing.find("readme.txt");
  ASSERT_NE(notes, std::string::npos) << listing;
  EXPECT_NE(listing.rfind(c.method, notes), std::string::npos) << listing;
  const test::ToolRun extracted = test::RunTool(lhasa, {"xqw=out", "BOARD.LZH"}, folder.Path());
  ASSERT_EQ(extracted.status, 0) << extracted.errors;

  const std::map<std::string, Bytes> files = BoardFolderFiles();
  const Listing read = ReadAll(archive, 1000);
  ASSERT_EQ(read.failure, "");
  std::size_t regular = 0;
  for (const GotMember& member : read.members) {
    if (member.header.kind != MemberKind::Regular) {
      EXPECT_EQ(member.header.path, "BBS/");
      continue;
    }
    ++regular;
    ASSERT_EQ(files.count(member.header.path), 1u) << member.header.path;
    EXPECT_EQ(member.header.notRead, "");
    EXPECT_EQ(member.header.size, files.at(member.header.path).size());
    EXPECT_EQ(member.bytes, files.at(member.header.path)) << member.header.path;
    // lhasa gives a DOS archive's names in capitals in small letters.
    EXPECT_EQ(member.bytes, ReadFile(folder.Path() / "out" / Lower(member.header.path))) << member.header.path;
  }
  EXPECT_EQ(regular, files.size());
}

// Each bit of each header and of the ending zero flipped, and bits spread
// over the packed bytes: the archive then fails with a message, or gives
// every member as it was; never other members or other bytes.
TEST_P(LhaByJlha, AFlippedBitFailsTheArchiveOrChangesNothing) {
  const JlhaCase& c = GetParam();
  if (test::FindOnPath("jlha").empty()) GTEST_SKIP() << "no jlha on the PATH";
  const test::TemporaryFolder folder;
  const Bytes archive = JlhaArchive(c, folder);
  const Listing intact = ReadAll(archive);
  ASSERT_EQ(intact.failure, "");
  // Where the headers are: each member's packed bytes end where the next
  // header starts; liblhasa's own reader of the intact archive tells them.
  std::vector<std::size_t> bits;
  {
    std::vector<std::pair<std::size_t, std::size_t>> packed;  // each member's packed bytes
    LHAInputStreamType type{};
    struct Handle {
      const Bytes* bytes;
      std::size_t at = 0;
    } handle{&archive};
    type.read = [](void* h, void* buffer, std::size_t length) {
      Handle& from = *static_cast<Handle*>(h);
      const std::size_t n = std::min(length, from.bytes->size() - from.at);
      std::copy_n(from.bytes->begin() + static_cast<std::ptrdiff_t>(from.at), n, static_cast<std::uint8_t*>(buffer));
      from.at += n;
      return static_cast<int>(n);
    };
    type.skip = [](void* h, std::size_t length) {
      static_cast<Handle*>(h)->at += length;
      return 1;
    };
    LHAInputStream* stream = lha_input_stream_new(&type, &handle);
    LHAReader* reader = lha_reader_new(stream);
    for (LHAFileHeader* header; (header = lha_reader_next_file(reader)) != nullptr;) {
      packed.emplace_back(handle.at, handle.at + header->compressed_length);
    }
    lha_reader_free(reader);
    lha_input_stream_free(stream);
    ASSERT_EQ(packed.size(), intact.members.size());
    std::size_t headerStart = 0;
    for (const auto& [start, end] : packed) {
      for (std::size_t bit = headerStart * 8; bit < start * 8; ++bit) bits.push_back(bit);
      for (std::size_t i = 0; start + i < end && i < 160; ++i)
        bits.push_back((start + (end - start) * i / 160) * 8 + i % 8);
      headerStart = end;
    }
    ASSERT_EQ(headerStart, archive.size() - 1);
    for (std::size_t bit = headerStart * 8; bit < archive.size() * 8; ++bit) bits.push_back(bit);
  }
  std::sort(bits.begin(), bits.end());
  bits.erase(std::unique(bits.begin(), bits.end()), bits.end());
  std::size_t caught = 0, unchanged = 0, wrong = 0;
  for (const std::size_t bit : bits) {
    Bytes damaged = archive;
    damaged[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
    const Listing read = ReadAll(damaged);
    if (!read.failure.empty()) {
      ++caught;
    } else if (read.members == intact.members) {
      ++unchanged;
    } else {
      ++wrong;
      ADD_FAILURE() << "bit " << bit << " (byte " << bit / 8 << " of " << archive.size() << ") gives other members";
    }
  }
  std::cout << c.name << ": " << archive.size() << " bytes, " << bits.size() << " flips: " << caught << " caught, "
            << unchanged << " every member as it was, " << wrong << " other members\n";
  EXPECT_EQ(wrong, 0u);
  EXPECT_GT(caught, bits.size() / 2);
}

INSTANTIATE_TEST_SUITE_P(Levels, LhaByJlha, ::testing::ValuesIn(JlhaCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qbbs
