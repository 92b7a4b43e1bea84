// Arbitrary bytes as one of the four configuration files (the first byte
// picks which): their document must give the same bytes back, and the same
// document again.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "board_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size - 1 > qbbs::MaxBoardFileSize) return 0;
  qbbs::Board board;
  board[data[0] % qbbs::BoardFileKinds.size()] = std::vector<std::uint8_t>(data + 1, data + size);
  const std::string document = qbbs::ExportDocument(board);
  const qbbs::ImportedBoard imported = qbbs::ImportDocument(document);
  if (!imported.problems.empty() || imported.board != board) std::abort();
  if (qbbs::ExportDocument(imported.board) != document) std::abort();
  return 0;
}
