// Writes the seeds of fuzz_qbbsconf into the folder its argument names: the
// first records of each demo board file, each behind the byte that makes the
// target read it as that file, and a document of one record of each list
// behind the byte that makes it a document; and the inputs the fuzzer found
// faults with. Short inputs keep the fuzzer fast; the whole files' round trip
// is a unit test.
#include <algorithm>
#include <filesystem>
#include <string>

#include "board/config_record.h"
#include "board/event_record.h"
#include "board/file_area_record.h"
#include "board/msg_area_record.h"
#include "board/record_layout.h"
#include "examples/generator/demo_board.h"
#include "examples/generator/record_builder.h"
#include "qbbsconf/document/board_document.h"
#include "qbbsconf/document/document_export.h"

int main(int argc, char* argv[]) {
  if (argc != 2) return 2;
  const std::filesystem::path folder = argv[1];
  const qbbs::build::Bytes files[] = {qbbs::build::DemoConfigFile(), qbbs::build::DemoMsgAreaFile(),
                                      qbbs::build::DemoFileAreaFile(), qbbs::build::DemoEventFile()};
  // The whole configuration record, three areas of each kind and three events.
  const std::size_t sizes[] = {qbbs::LayoutSize<qbbs::ConfigRecord>(), 3 * qbbs::LayoutSize<qbbs::MsgAreaRecord>(),
                               3 * qbbs::LayoutSize<qbbs::FileAreaRecord>(), 3 * qbbs::LayoutSize<qbbs::EventRecord>()};
  qbbs::Board board;
  for (std::size_t kind = 0; kind < 4; ++kind) {
    board[kind] =
        qbbs::build::Bytes(files[kind].begin(), files[kind].begin() + std::min(sizes[kind], files[kind].size()));
    qbbs::build::Bytes seed = {static_cast<std::uint8_t>(kind)};
    seed.insert(seed.end(), board[kind]->begin(), board[kind]->end());
    qbbs::build::WriteFile(folder / ("seed" + std::to_string(kind)), seed);
  }
  // Files described in few bytes: all 200 message areas with areas 1 and
  // 200 in use, and 31 events (one past the list's room) with events 1 and
  // 30 in use.
  const auto sparse = [&](std::size_t kind, std::size_t length, std::initializer_list<std::size_t> numbers) {
    const std::size_t size = sizes[kind] / 3;
    qbbs::build::Bytes seed = {static_cast<std::uint8_t>(64 + kind), static_cast<std::uint8_t>(length),
                               static_cast<std::uint8_t>(length >> 8)};
    std::size_t source = 0;
    for (std::size_t number : numbers) {
      seed.push_back(static_cast<std::uint8_t>(number - 1));
      seed.insert(seed.end(), files[kind].begin() + static_cast<std::ptrdiff_t>(source * size),
                  files[kind].begin() + static_cast<std::ptrdiff_t>((source + 1) * size));
      ++source;
    }
    qbbs::build::WriteFile(folder / ("sparse" + std::to_string(kind)), seed);
  };
  sparse(1, 200 * qbbs::LayoutSize<qbbs::MsgAreaRecord>(), {1, 200});
  sparse(3, 31 * qbbs::LayoutSize<qbbs::EventRecord>() + 3, {1, 30});
  // The document of one record of each list, about as long as the longest file seed.
  qbbs::Board lists;
  for (std::size_t kind = 1; kind < 4; ++kind)
    lists[kind] = qbbs::build::Bytes(board[kind]->begin(), board[kind]->begin() + sizes[kind] / 3);
  const std::string document = qbbs::ExportDocument(lists);
  qbbs::build::Bytes seed = {128};
  seed.insert(seed.end(), document.begin(), document.end());
  qbbs::build::WriteFile(folder / "document", seed);
  // Inputs the fuzzer found faults with, replayed by every run. A document
  // cut right after a text whose last byte starts a character of four bytes.
  const std::string cutCharacter = "\x80{\n \"f\":[\n" + std::string(32, '[') + " [[[\"m\xF3\"";
  qbbs::build::WriteFile(folder / "found-cut-character", qbbs::build::Bytes(cutCharacter.begin(), cutCharacter.end()));
  return 0;
}
