// Writes the seeds of fuzz_qbbsconf_archive into the folder its argument
// names: a small board (the configuration record, three message areas and
// three events) in each archive format read, a board in an archive inside
// another, and one with an encrypted member.
#include <algorithm>
#include <filesystem>
#include <string>

#include "examples/generator/demo_board.h"
#include "examples/generator/record_builder.h"
#include "tests/support/archive_builder.h"

using qbbs::test::ArchiveFormat;
using qbbs::test::Member;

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
  qbbs::build::WriteFile(folder / "encrypted", qbbs::test::ArchiveOf(ArchiveFormat::Zip, board, {.passphrase = "x"}));
  return 0;
}
