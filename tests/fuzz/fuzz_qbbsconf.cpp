// Two ways in, picked by the first byte. Below 128: the other bytes as one
// of the four configuration files (the byte modulo 4 picks which); their
// document must give the same bytes back, and the same document again.
// From 128 on: the other bytes as a document to import; whatever files it
// describes must come back unchanged through their own document.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "qbbsconf/board_document.h"

namespace {

void ExpectRoundTrip(const qbbs::Board& board) {
  const std::string document = qbbs::ExportDocument(board);
  const qbbs::ImportedBoard imported = qbbs::ImportDocument(document);
  if (!imported.problems.empty() || imported.board != board) std::abort();
  if (qbbs::ExportDocument(imported.board) != document) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size - 1 > qbbs::MaxBoardFileSize) return 0;
  if (data[0] < 128) {
    qbbs::Board board;
    board[data[0] % qbbs::BoardFileKinds.size()] = std::vector<std::uint8_t>(data + 1, data + size);
    ExpectRoundTrip(board);
  } else {
    const qbbs::ImportedBoard imported =
        qbbs::ImportDocument({reinterpret_cast<const char*>(data + 1), size - 1});
    if (imported.problems.empty()) ExpectRoundTrip(imported.board);
  }
  return 0;
}
