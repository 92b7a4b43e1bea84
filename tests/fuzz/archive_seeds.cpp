// Writes the seeds of fuzz_qbbsconf_archive into the folder its argument
// names: a small board (the configuration record, three message areas and
// three events) in each archive format read, a board in an archive inside
// another, one with an encrypted member, ZIPs of PKZIP 1's shrink and
// implode, which the reader's own decoders read, and ARJ and ARC, which no
// library here writes, put together from their header fields.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "examples/generator/demo_board.h"
#include "examples/generator/record_builder.h"
#include "qbbsconf/archive/methods/arj_crc32.h"
#include "tests/support/arc_streams.h"
#include "tests/support/archive_builder.h"
#include "tests/support/own_zip_samples.h"

using qbbs::test::ArchiveFormat;
using qbbs::test::Member;

namespace {

void PutLittle(qbbs::build::Bytes& to, std::uint32_t value, int bytes) {
  for (int b = 0; b < bytes; ++b) to.push_back(static_cast<std::uint8_t>(value >> (8 * b)));
}

// An ARJ header: its mark, size, fields (a DOS host, `fileType`, the sizes
// and CRC-32 of `bytes`, stored) and their CRC-32, and no extended header.
void PutArjHeader(qbbs::build::Bytes& archive, std::uint8_t fileType, const std::string& name,
                  const qbbs::build::Bytes& bytes) {
  qbbs::build::Bytes fields(8, 0);
  fields[0] = 30;
  fields[1] = 11;
  fields[2] = 1;
  fields[6] = fileType;
  PutLittle(fields, 0x2B3C6000, 4);
  PutLittle(fields, static_cast<std::uint32_t>(bytes.size()), 4);
  PutLittle(fields, static_cast<std::uint32_t>(bytes.size()), 4);
  PutLittle(fields, qbbs::ArjCrc32(bytes), 4);
  fields.resize(30, 0);
  fields.insert(fields.end(), name.begin(), name.end());
  fields.insert(fields.end(), {0, 0});
  archive.insert(archive.end(), {0x60, 0xEA});
  PutLittle(archive, static_cast<std::uint32_t>(fields.size()), 2);
  archive.insert(archive.end(), fields.begin(), fields.end());
  PutLittle(archive, qbbs::ArjCrc32(fields), 4);
  PutLittle(archive, 0, 2);
}

qbbs::build::Bytes ArjOf(const std::vector<Member>& members) {
  qbbs::build::Bytes archive;
  PutArjHeader(archive, 2, "BOARD.ARJ", {});
  for (const Member& member : members) {
    PutArjHeader(archive, 0, member.path, member.bytes);
    archive.insert(archive.end(), member.bytes.begin(), member.bytes.end());
  }
  archive.insert(archive.end(), {0x60, 0xEA, 0, 0});
  return archive;
}

// ARC keeps no folders: the board's files at its root, packed by `method`.
qbbs::build::Bytes ArcOf(const std::vector<Member>& members, int method) {
  std::vector<qbbs::test::ArcEntry> entries;
  for (const Member& member : members) {
    const std::string name = member.path.substr(member.path.rfind('/') + 1);
    entries.push_back(qbbs::test::PackedEntry(method, name, member.bytes));
  }
  return qbbs::test::ArcArchive(entries);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) return 2;
  const std::filesystem::path folder = argv[1];
  auto first = [](const qbbs::build::Bytes& bytes, std::size_t count) {
    return qbbs::build::Bytes(bytes.begin(), bytes.begin() + static_cast<long>(std::min(count, bytes.size())));
  };
  const std::vector<Member> board = {
      {"QBBS/QUICKCFG.DAT", qbbs::build::DemoConfigFile()},
      {"QBBS/msgcfg.dat", first(qbbs::build::DemoMsgAreaFile(), 3 * 148)},
      {"QBBS/EVENTCFG.DAT", first(qbbs::build::DemoEventFile(), 3 * 19)},
      {"README", {'h', 'i'}},
  };
  for (const ArchiveFormat format :
       {ArchiveFormat::Zip, ArchiveFormat::SevenZip, ArchiveFormat::TarGzip, ArchiveFormat::TarBzip2,
        ArchiveFormat::TarXz, ArchiveFormat::Cpio, ArchiveFormat::Lha}) {
    qbbs::build::WriteFile(folder / ("board-" + qbbs::test::FormatName(format)), qbbs::test::ArchiveOf(format, board));
  }
  qbbs::build::WriteFile(
      folder / "nested",
      qbbs::test::ArchiveOf(ArchiveFormat::Zip, {{"inner.tgz", qbbs::test::ArchiveOf(ArchiveFormat::TarGzip, board)}}));
  qbbs::build::WriteFile(folder / "board-arj", ArjOf(board));
  qbbs::build::WriteFile(folder / "board-arc-stored", ArcOf(board, 2));
  qbbs::build::WriteFile(folder / "board-arc-crunched", ArcOf(board, 6));
  qbbs::build::WriteFile(folder / "encrypted", qbbs::test::ArchiveOf(ArchiveFormat::Zip, board, {.passphrase = "x"}));
  for (const qbbs::test::Packing& packing :
       {qbbs::test::kOwnPackings[0], qbbs::test::kOwnPackings[1], qbbs::test::kOwnPackings[4]}) {
    std::vector<qbbs::test::ZipMember> members;
    for (const Member& member : board) members.push_back(qbbs::test::Packed(packing, member.path, member.bytes));
    qbbs::build::WriteFile(folder / ("board-" + std::string(packing.name)), qbbs::test::WriteZip(members));
  }
  return 0;
}
