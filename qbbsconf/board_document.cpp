#include "qbbsconf/board_document.h"

#include <span>
#include <variant>

#include "board/config_record.h"
#include "board/event_record.h"
#include "board/file_area_record.h"
#include "qbbsconf/document_parser.h"
#include "qbbsconf/json_values.h"
#include "board/msg_area_record.h"
#include "qbbsconf/record_export.h"
#include "qbbsconf/record_import.h"

namespace qbbs {
namespace {

// The member that holds, for each file, the bytes after the last record
// that the document shows.
constexpr std::string_view TailsMember = "bytesPastLastRecord";

// How each file is shown: its records that the report programs read
// (QUICKCFG.DAT only its first, as one object rather than a list).
template <class Record>
struct FileShape {
  std::size_t records;
  bool single;
};
constexpr FileShape<ConfigRecord> ConfigShape{1, true};
constexpr FileShape<MsgAreaRecord> MsgAreaShape{MaxMsgAreas, false};
constexpr FileShape<FileAreaRecord> FileAreaShape{MaxFileAreas, false};
constexpr FileShape<EventRecord> EventShape{MaxEvents, false};

template <class Record>
void ExportFile(FileShape<Record> shape, const BoardFileKind& kind, std::span<const std::uint8_t> bytes,
                Json& document, Json& tails) {
  constexpr std::size_t Size = LayoutSize<Record>();
  const std::size_t whole = std::min(bytes.size() / Size, shape.records);
  Json records = Json::array();
  for (std::size_t r = 0; r < whole; ++r) records.push_back(ExportRecord<Record>(bytes.subspan(r * Size, Size)));
  const std::string section(kind.section);
  if (!shape.single) {
    document[section] = std::move(records);
  } else if (whole == 1) {
    document[section] = std::move(records[0]);
  }
  const auto tail = bytes.subspan(whole * Size);
  if (!tail.empty() || (shape.single && whole == 0)) tails[section] = HexOf(tail);
}

template <class Record>
std::optional<std::vector<std::uint8_t>> ImportFile(FileShape<Record> shape, const BoardFileKind& kind,
                                                    const Json* section, const Json* tail, Problems& problems) {
  const std::string place(kind.place);
  std::vector<std::uint8_t> bytes;
  bool valid = true;
  auto add = [&](const Json& object, const std::string& at) {
    if (auto record = ImportRecord<Record>(object, at, problems)) {
      bytes.insert(bytes.end(), record->begin(), record->end());
    } else {
      valid = false;
    }
  };
  if (section && shape.single) {
    add(*section, place);
  } else if (section && !section->is_array()) {
    problems.Add(place, "expected a list of records, found " + Described(*section));
    valid = false;
  } else if (section && section->size() > shape.records) {
    problems.Add(place, std::to_string(section->size()) + " records, at most " + std::to_string(shape.records));
    valid = false;
  } else if (section) {
    for (std::size_t r = 0; r < section->size(); ++r) add((*section)[r], place + ", record " + std::to_string(r));
  }
  if (tail) {
    const std::string at = std::string(TailsMember) + ", " + std::string(kind.section);
    if (auto tailBytes = StoredHex(*tail, MaxBoardFileSize, at, problems)) {
      bytes.insert(bytes.end(), tailBytes->begin(), tailBytes->end());
    } else {
      valid = false;
    }
  }
  if (valid && bytes.size() > MaxBoardFileSize) {
    problems.Add(place, "the file would be " + std::to_string(bytes.size()) + " bytes, at most " +
                            std::to_string(MaxBoardFileSize));
    valid = false;
  }
  if (!valid) return std::nullopt;
  return bytes;
}

// Every file kind with its shape, in document order.
template <class Visit>
void ForEachFile(Visit&& visit) {
  visit(ConfigShape, BoardFileKinds[0], 0);
  visit(MsgAreaShape, BoardFileKinds[1], 1);
  visit(FileAreaShape, BoardFileKinds[2], 2);
  visit(EventShape, BoardFileKinds[3], 3);
}

// How a problem names the place of a member that `path` leads to: the
// file's place, "record N" for a record, then the members and list entries
// inside it ("message areas, record 4, areaName").
std::string PlaceOf(const MemberPath& path) {
  std::string place = "document";
  bool inSection = false;
  for (std::size_t i = 0; i < path.size(); ++i) {
    std::string part;
    if (const auto* name = std::get_if<std::string>(&path[i])) {
      part = *name;
      if (i == 0 && i + 1 < path.size()) {
        if (*name == TailsMember) place.clear();
        for (const BoardFileKind& kind : BoardFileKinds) {
          if (kind.section == *name) {
            place = kind.place;
            inSection = true;
            part.clear();
          }
        }
      }
    } else {
      part = (i == 1 && inSection ? "record " : "entry ") + std::to_string(std::get<std::size_t>(path[i]));
    }
    if (!part.empty()) place.append(place.empty() ? "" : ", ").append(part);
  }
  return place;
}

}  // namespace

std::string ExportDocument(const Board& board) { return Printed(DocumentOf(board)); }

Json DocumentOf(const Board& board) {
  Json document = Json::object();
  document["format"] = DocumentFormat;
  Json tails = Json::object();
  ForEachFile([&](auto shape, const BoardFileKind& kind, std::size_t index) {
    if (board[index]) ExportFile(shape, kind, *board[index], document, tails);
  });
  if (!tails.empty()) document[std::string(TailsMember)] = std::move(tails);
  return document;
}

ImportedBoard ImportDocument(std::string_view text) {
  ImportedBoard result;
  Problems problems;
  ParsedText parsed = ParseText(text);
  if (!parsed.problem.empty()) {
    result.problems.push_back("not a JSON document: " + parsed.problem);
    return result;
  }
  if (!parsed.duplicate.empty()) {
    result.problems.push_back(PlaceOf(parsed.duplicate) + ": given twice");
    return result;
  }
  const Json& document = parsed.value;
  if (!document.is_object()) {
    result.problems.push_back("document: expected an object, found " + Described(document));
    return result;
  }

  ObjectReader top(document, "document", problems);
  if (const Json* format = top.Required("format"); format && *format != std::string(DocumentFormat)) {
    problems.Add("format", (format->is_string() ? Quoted(format->get<std::string>()) : Described(*format)) +
                               ", expected " + Quoted(DocumentFormat));
  }
  const Json* tails = top.Optional(std::string(TailsMember));
  std::optional<ObjectReader> tailReader;
  if (tails && !tails->is_object()) {
    problems.Add(TailsMember, "expected an object, found " + Described(*tails));
  } else if (tails) {
    tailReader.emplace(*tails, std::string(TailsMember), problems);
  }
  ForEachFile([&](auto shape, const BoardFileKind& kind, std::size_t index) {
    const std::string section(kind.section);
    const Json* records = top.Optional(section);
    const Json* tail = tailReader ? tailReader->Optional(section) : nullptr;
    if (records || tail) result.board[index] = ImportFile(shape, kind, records, tail, problems);
  });
  if (tailReader) tailReader->RejectUnknown();
  top.RejectUnknown();
  if (std::none_of(result.board.begin(), result.board.end(), [](const auto& file) { return file.has_value(); }) &&
      problems.Empty()) {
    problems.Add("document", "describes no configuration file");
  }
  result.problems = problems.Lines();
  if (!result.problems.empty()) result.board = {};
  return result;
}

}  // namespace qbbs
