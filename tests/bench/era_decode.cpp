// Decodes every member of an archive of the boards' era with qbbsconf's own
// decoders (qbbsconf/archive/methods), called directly: a ZIP's shrunk,
// imploded, Deflate64 and stored members, an ARJ or an ARC archive; each
// member checked against its CRC. The passes are repeated so that the time
// is long enough to measure, and the bytes of one pass and the time of all
// passes (milliseconds, the archive's reading left out) go to REPORT as
// "BYTES MILLISECONDS METHODS", the last the members' method numbers ("0,9").
//
// Given a folder, it decodes once every ZIP, ARJ and ARC archive under it
// and passes over the other files, as a floor for `qbbsconf find`.
//
// usage: era_decode ARCHIVE PASSES REPORT | era_decode FOLDER
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "qbbsconf/archive/arc_listing.h"
#include "qbbsconf/archive/arj_listing.h"
#include "qbbsconf/archive/methods/arj_crc32.h"
#include "qbbsconf/archive/methods/explode.h"
#include "qbbsconf/archive/methods/inflate64.h"
#include "qbbsconf/archive/methods/unshrink.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Span = std::span<const std::uint8_t>;

// What one pass decoded.
struct Pass {
  std::size_t bytes = 0;
  std::set<int> methods;

  void Add(int method, const qbbs::Unpacked& unpacked) {
    bytes += unpacked.bytes.size();
    methods.insert(method);
  }
};

std::uint32_t Little(Span bytes, std::size_t at, int count) {
  if (at + count > bytes.size()) throw std::runtime_error("a ZIP record past the archive's end");
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[at + i];
  return value;
}

qbbs::Unpacked DecodeZipMember(int method, std::uint16_t flags, Span packed, std::size_t size) {
  switch (method) {
    case 0:
      return {Bytes(packed.begin(), packed.end()), {}};
    case 1:
      return qbbs::UnShrink(packed, size);
    case 6:
      return qbbs::Explode(packed, size, (flags & 2) != 0, (flags & 4) != 0);
    case 9:
      return qbbs::Inflate64(packed, size);
    default:
      return qbbs::NotUnpacked("method " + std::to_string(method) + " is not decoded here");
  }
}

// Each member through the central directory (no ZIP64) and its local header.
Pass DecodeZip(Span zip) {
  std::size_t end = zip.size() - 22;
  while (Little(zip, end, 4) != 0x06054b50) {
    if (end == 0) throw std::runtime_error("no end of the central directory");
    --end;
  }
  Pass pass;
  std::size_t at = Little(zip, end + 16, 4);
  for (std::uint32_t count = Little(zip, end + 10, 2); count > 0; --count) {
    if (Little(zip, at, 4) != 0x02014b50) throw std::runtime_error("a damaged central directory");
    const std::size_t size = Little(zip, at + 24, 4), packedSize = Little(zip, at + 20, 4);
    const std::size_t local = Little(zip, at + 42, 4);
    const std::size_t data = local + 30 + Little(zip, local + 26, 2) + Little(zip, local + 28, 2);
    if (data + packedSize > zip.size()) throw std::runtime_error("a member past the archive's end");
    const int method = static_cast<int>(Little(zip, at + 10, 2));
    const auto flags = static_cast<std::uint16_t>(Little(zip, at + 8, 2));
    const qbbs::Unpacked unpacked = DecodeZipMember(method, flags, zip.subspan(data, packedSize), size);
    if (!unpacked.Ok()) throw std::runtime_error(unpacked.problem);
    if (qbbs::ArjCrc32(unpacked.bytes) != Little(zip, at + 16, 4)) throw std::runtime_error("a CRC-32 that fails");
    pass.Add(method, unpacked);
    at += 46 + Little(zip, at + 28, 2) + Little(zip, at + 30, 2) + Little(zip, at + 32, 2);
  }
  return pass;
}

Pass DecodeArj(Span archive) {
  const qbbs::ArjListing listing = qbbs::ListArjArchive(archive);
  if (!listing.Ok()) throw std::runtime_error(listing.problem);
  Pass pass;
  for (const qbbs::ArjMember& member : listing.members) {
    const qbbs::Unpacked unpacked = qbbs::UnpackArjMember(member);
    if (!unpacked.Ok()) throw std::runtime_error(member.name + ": " + unpacked.problem);
    pass.Add(member.method, unpacked);
  }
  return pass;
}

Pass DecodeArc(Span archive) {
  const qbbs::ArcListing listing = qbbs::ListArc(archive);
  if (!listing.Ok()) throw std::runtime_error(listing.problem);
  Pass pass;
  for (const qbbs::ArcMember& member : listing.members) {
    const qbbs::Unpacked unpacked = qbbs::UnpackArcMember(member);
    if (!unpacked.Ok()) throw std::runtime_error(member.name + ": " + unpacked.problem);
    pass.Add(member.method, unpacked);
  }
  return pass;
}

constexpr const char* NotEra = "not a ZIP, ARJ or ARC archive";

// By the archive's first bytes: ZIP's local header, ARJ's header mark, ARC's.
Pass Decode(Span archive) {
  if (archive.size() >= 4 && archive[0] == 'P' && archive[1] == 'K' && archive[2] == 3 && archive[3] == 4)
    return DecodeZip(archive);
  if (archive.size() >= 2 && archive[0] == 0x60 && archive[1] == 0xEA) return DecodeArj(archive);
  // An LHA header's size may be ARC's mark; its method ("-lh5-") follows it.
  const bool lha = archive.size() >= 7 && archive[2] == '-' && archive[6] == '-';
  if (!archive.empty() && archive[0] == 0x1A && !lha) return DecodeArc(archive);
  throw std::runtime_error(NotEra);
}

Bytes ReadArchive(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) throw std::runtime_error("cannot be opened");
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void DecodeFolder(const std::filesystem::path& folder) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const Bytes archive = ReadArchive(entry.path());
    try {
      Decode(archive);
    } catch (const std::exception& error) {
      if (std::string(error.what()) != NotEra) throw std::runtime_error(entry.path().string() + ": " + error.what());
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 2) {
    std::fprintf(stderr, "usage: era_decode ARCHIVE PASSES REPORT | era_decode FOLDER\n");
    return 2;
  }
  try {
    if (argc == 2) {
      DecodeFolder(argv[1]);
      return 0;
    }
    const int passes = std::max(1, std::atoi(argv[2]));
    const Bytes archive = ReadArchive(argv[1]);
    Pass decoded;
    const auto start = std::chrono::steady_clock::now();
    for (int pass = 0; pass < passes; ++pass) decoded = Decode(archive);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::ofstream report(argv[3]);
    std::string methods;
    for (const int method : decoded.methods) {
      if (!methods.empty()) methods += ',';
      methods += std::to_string(method);
    }
    report << decoded.bytes << ' ' << ms << ' ' << methods << '\n';
    if (!report.flush()) throw std::runtime_error(std::string("cannot write ") + argv[3]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "era_decode: %s: %s\n", argv[1], error.what());
    return 1;
  }
  return 0;
}
