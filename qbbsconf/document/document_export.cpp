#include "qbbsconf/document/document_export.h"

#include <algorithm>
#include <span>
#include <string>

#include "board/config_record.h"
#include "board/event_record.h"
#include "board/file_area_record.h"
#include "board/msg_area_record.h"
#include "qbbsconf/document/document_shape.h"
#include "qbbsconf/document/json_values.h"
#include "qbbsconf/document/record_export.h"

namespace qbbs {
namespace {

// How far a file's records go: the records shown (at most the list's
// room), and the bytes after them, which a configuration file too short
// for its record is made of alone.
struct FileExtent {
  std::size_t records = 0;
  std::span<const std::uint8_t> tail;
  bool tailShown = false;
};

template <class Record>
FileExtent ExportFile(const BoardFile<Record>& shape, std::span<const std::uint8_t> bytes, DocumentWriter& out) {
  constexpr std::size_t Size = LayoutSize<Record>();
  FileExtent extent;
  extent.records = std::min(bytes.size() / Size, shape.records);
  extent.tail = bytes.subspan(extent.records * Size);
  extent.tailShown = !extent.tail.empty() || (shape.single && extent.records == 0);
  if (shape.single) {
    if (extent.records == 1) ExportRecord<Record>(out, bytes.first(Size));
    return extent;
  }
  out.OpenList();
  for (std::size_t r = 0; r < extent.records; ++r) {
    const auto record = bytes.subspan(r * Size, Size);
    if (!AllZero(record)) ExportRecord<Record>(out, record, static_cast<int>(r + 1));
  }
  out.Close();
  return extent;
}

std::string DocumentText(const Board& board, bool oneLine) {
  std::string text;
  WriteDocument(
      board,
      [&](std::string_view piece) {
        text.append(piece);
        return true;
      },
      oneLine);
  return text;
}

}  // namespace

bool WriteDocument(const Board& board, const DocumentWriter::Sink& sink, bool oneLine) {
  DocumentWriter out(sink, oneLine);
  WriteBoardDocument(out, board);
  return out.Finish();
}

void WriteBoardDocument(DocumentWriter& out, const Board& board) {
  out.OpenObject();
  out.Name("format");
  out.Text(DocumentFormat);
  std::array<std::optional<FileExtent>, BoardFileKinds.size()> extents;
  bool anyList = false, anyTail = false;
  ForEachFile([&](auto shape, const BoardFileKind& kind, std::size_t index) {
    if (!board[index]) return;
    const Bytes& bytes = *board[index];
    if (!shape.single || bytes.size() >= shape.recordSize) out.Name(kind.section);
    extents[index] = ExportFile(shape, bytes, out);
    anyList = anyList || !shape.single;
    anyTail = anyTail || extents[index]->tailShown;
  });
  if (anyList) {
    out.Name(RecordCountsMember);
    out.OpenObject(true);
    ForEachFile([&](auto shape, const BoardFileKind& kind, std::size_t index) {
      if (!extents[index] || shape.single) return;
      out.Name(kind.section);
      out.Integer(static_cast<long long>(extents[index]->records));
    });
    out.Close();
  }
  if (anyTail) {
    out.Name(TailsMember);
    out.OpenObject(true);
    ForEachFile([&](auto, const BoardFileKind& kind, std::size_t index) {
      if (!extents[index] || !extents[index]->tailShown) return;
      out.Name(kind.section);
      out.Hex(extents[index]->tail);
    });
    out.Close();
  }
  out.Close();
}

std::optional<std::size_t> BytesPastRecords(std::size_t kind, std::size_t size) {
  std::optional<std::size_t> past;
  ForEachFile([&](auto shape, const BoardFileKind&, std::size_t index) {
    if (index != kind) return;
    const std::size_t records = std::min(size / shape.recordSize, shape.records);
    const std::size_t tail = size - records * shape.recordSize;
    if (tail > 0 || (shape.single && records == 0)) past = tail;
  });
  return past;
}

std::string PastRecordsNote(std::string_view where, std::size_t kind, std::size_t size) {
  const std::optional<std::size_t> past = BytesPastRecords(kind, size);
  if (!past) return "";
  std::string note = where.empty() ? "" : std::string(where) + ": ";
  const BoardFileKind& file = BoardFileKinds[kind];
  note.append(file.fileName).append(" is ").append(std::to_string(size)).append(" bytes, ");
  ForEachFile([&](auto shape, const BoardFileKind&, std::size_t index) {
    if (index != kind) return;
    const std::string recordSize = std::to_string(shape.recordSize);
    const std::string kept = " under " + std::string(TailsMember);
    if (shape.single && size < shape.recordSize) {
      note += "short of its " + recordSize + "-byte record: the document keeps them" + kept + ", and has no " +
              std::string(file.section);
    } else if (shape.single) {
      note += std::to_string(*past) + " past its " + recordSize + "-byte record: the document keeps them" + kept;
    } else if (size > shape.records * shape.recordSize) {
      note += "more than its " + std::to_string(shape.records) + " records of " + recordSize +
              " bytes: the document keeps the " + std::to_string(*past) + " bytes past them" + kept;
    } else {
      note += "not a whole number of its " + recordSize + "-byte records: the document keeps the " +
              std::to_string(*past) + " bytes past the last whole record" + kept;
    }
  });
  return note;
}

std::string ExportDocument(const Board& board) { return DocumentText(board, false); }

std::string OneLineDocument(const Board& board) {
  std::string text = DocumentText(board, true);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

}  // namespace qbbs
