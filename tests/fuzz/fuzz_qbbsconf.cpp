// Three ways in, picked by the first byte. Below 64: the other bytes as one
// of the four configuration files (the byte modulo 4 picks which). From 64
// to 127: a file described in few bytes, so that long files with records in
// use far apart are reached: a length of two bytes (little-endian, past
// every list's room), then records, each a byte giving its number from 1 and the
// record's bytes, on a file of zero bytes. Either way the file's document
// must give the same bytes back, and the same document again. From 128 on:
// the other bytes as a document to import; whatever files it describes must
// come back unchanged through their own document.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "board/config_record.h"
#include "board/event_record.h"
#include "board/file_area_record.h"
#include "board/msg_area_record.h"
#include "qbbsconf/document/board_document.h"
#include "qbbsconf/document/document_export.h"
#include "qbbsconf/document/document_reader.h"

namespace {

void ExpectRoundTrip(const qbbs::Board& board) {
  const std::string document = qbbs::ExportDocument(board);
  const qbbs::ImportedBoard imported = qbbs::ImportDocument(document);
  if (!imported.problems.empty() || imported.board != board) std::abort();
  if (qbbs::ExportDocument(imported.board) != document) std::abort();
}

constexpr std::size_t RecordSizes[] = {qbbs::LayoutSize<qbbs::ConfigRecord>(), qbbs::LayoutSize<qbbs::MsgAreaRecord>(),
                                       qbbs::LayoutSize<qbbs::FileAreaRecord>(), qbbs::LayoutSize<qbbs::EventRecord>()};

qbbs::Bytes SparseFile(std::size_t kind, const std::uint8_t* data, std::size_t size) {
  if (size < 2) return {};
  const std::size_t length = data[0] | data[1] << 8;
  qbbs::Bytes file(length, 0);
  const std::size_t record = RecordSizes[kind];
  for (std::size_t at = 2; at + 1 + record <= size; at += 1 + record) {
    const std::size_t offset = data[at] * record;
    if (offset >= length) continue;
    std::copy_n(data + at + 1, std::min(record, length - offset), file.begin() + static_cast<std::ptrdiff_t>(offset));
  }
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size - 1 > qbbs::MaxBoardFileSize) return 0;
  if (data[0] < 128) {
    const std::size_t kind = data[0] % qbbs::BoardFileKinds.size();
    qbbs::Board board;
    board[kind] = data[0] < 64 ? qbbs::Bytes(data + 1, data + size) : SparseFile(kind, data + 1, size - 1);
    ExpectRoundTrip(board);
  } else {
    const qbbs::ImportedBoard imported =
        qbbs::ImportDocument(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    if (imported.problems.empty()) ExpectRoundTrip(imported.board);
  }
  return 0;
}
