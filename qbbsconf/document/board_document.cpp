#include "qbbsconf/document/board_document.h"

#include <span>

#include "board/config_record.h"
#include "board/event_record.h"
#include "board/file_area_record.h"
#include "board/msg_area_record.h"
#include "common/locate.h"
#include "qbbsconf/document/document_shape.h"
#include "qbbsconf/document/json_values.h"
#include "qbbsconf/document/record_export.h"

namespace qbbs {
namespace {

// How far a file's records go: the records shown (at most the list's
// room) and the bytes after them.
struct FileExtent {
  std::size_t size = 0;
  std::size_t records = 0;
  std::size_t tailSize = 0;
};

template <class Record>
FileExtent ExportFile(const BoardFile<Record>& shape, std::span<const std::uint8_t> bytes, DocumentWriter& out) {
  constexpr std::size_t Size = LayoutSize<Record>();
  FileExtent extent;
  extent.size = bytes.size();
  extent.records = std::min(bytes.size() / Size, shape.records);
  extent.tailSize = bytes.size() - extent.records * Size;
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

}  // namespace

bool ExportDocument(const FileBytes& file, const DocumentWriter::Sink& sink, bool oneLine) {
  DocumentWriter out(sink, oneLine);
  out.OpenObject();
  out.Name("format");
  out.Text(DocumentFormat);
  std::array<std::optional<FileExtent>, BoardFileKinds.size()> extents;
  ForEachFile([&](auto shape, const BoardFileKind& kind, std::size_t index) {
    const Bytes* bytes = file(index);
    if (!bytes) return;
    if (!shape.single || bytes->size() >= shape.recordSize) out.Name(kind.section);
    extents[index] = ExportFile(shape, *bytes, out);
  });
  bool anyList = false;
  bool anyTail = false;
  ForEachFile([&](auto shape, const BoardFileKind&, std::size_t index) {
    if (!extents[index]) return;
    anyList = anyList || !shape.single;
    // A configuration file too short for its record shows as its bytes alone.
    anyTail = anyTail || extents[index]->tailSize > 0 || (shape.single && extents[index]->records == 0);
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
  // A file given again with another length is no longer the file whose
  // records the document holds.
  bool same = true;
  if (anyTail) {
    out.Name(TailsMember);
    out.OpenObject(true);
    ForEachFile([&](auto shape, const BoardFileKind& kind, std::size_t index) {
      const std::optional<FileExtent>& extent = extents[index];
      if (!same || !extent || (extent->tailSize == 0 && !(shape.single && extent->records == 0))) return;
      const Bytes* bytes = extent->tailSize > 0 ? file(index) : nullptr;
      if (extent->tailSize > 0 && (!bytes || bytes->size() != extent->size)) {
        same = false;
        return;
      }
      out.Name(kind.section);
      out.Hex(bytes ? std::span<const std::uint8_t>(*bytes).last(extent->tailSize) : std::span<const std::uint8_t>());
    });
    out.Close();
  }
  out.Close();
  return out.Finish() && same;
}

namespace {

std::string DocumentText(const Board& board, bool oneLine) {
  std::string text;
  ExportDocument([&](std::size_t index) { return board[index] ? &*board[index] : nullptr; },
                 [&](std::string_view piece) {
                   text.append(piece);
                   return true;
                 },
                 oneLine);
  return text;
}

}  // namespace

std::optional<std::size_t> BoardKindOf(std::string_view name) {
  for (std::size_t i = 0; i < BoardFileKinds.size(); ++i) {
    if (SameNameIgnoringCase(name, BoardFileKinds[i].fileName)) return i;
  }
  return std::nullopt;
}

std::string ExportDocument(const Board& board) { return DocumentText(board, false); }

std::string OneLineDocument(const Board& board) {
  std::string text = DocumentText(board, true);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

}  // namespace qbbs
