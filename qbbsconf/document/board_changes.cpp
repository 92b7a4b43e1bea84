#include "qbbsconf/document/board_changes.h"

#include <map>
#include <memory>
#include <string_view>

#include "qbbsconf/document/document_export.h"
#include "qbbsconf/document/document_shape.h"
#include "qbbsconf/document/json_tree.h"

namespace qbbs {
namespace {

// The document of the one file `index` of `board`, as export writes it.
std::unique_ptr<JsonTree> FileDocument(const Board& board, std::size_t index) {
  Board alone;
  alone[index] = board[index];
  return ReadJsonTree(ExportDocument(alone));
}

const JsonValue* MemberOf(const JsonValue& object, std::string_view name) {
  if (!object.IsObject()) return nullptr;
  for (const auto& member : object.GetObject()) {
    if (TextOf(member.name) == name) return &member.value;
  }
  return nullptr;
}

// The member `name` of the member `outer` of the document: a file's
// section, or its entry in recordCounts or bytesPastLastRecord.
const JsonValue* Part(const JsonTree& document, std::string_view outer, std::string_view name) {
  const JsonValue* within = outer.empty() ? &document.root : MemberOf(document.root, outer);
  return within ? MemberOf(*within, name) : nullptr;
}

bool Same(const JsonValue* before, const JsonValue* after) {
  if (!before || !after) return before == after;
  return *before == *after;
}

// The names of the members that differ between two records, in the order
// of `after` and then of those `after` lacks; empty when none does.
std::string ChangedMembers(const JsonValue& before, const JsonValue& after) {
  std::string names;
  const auto add = [&](std::string_view name) { names.append(names.empty() ? "" : ", ").append(name); };
  for (const auto& member : after.GetObject()) {
    if (!Same(MemberOf(before, TextOf(member.name)), &member.value)) add(TextOf(member.name));
  }
  for (const auto& member : before.GetObject()) {
    if (!MemberOf(after, TextOf(member.name))) add(TextOf(member.name));
  }
  return names;
}

// The records of a list by their numbers.
std::map<long long, const JsonValue*> ByNumber(const JsonValue* list) {
  std::map<long long, const JsonValue*> records;
  if (!list || !list->IsArray()) return records;
  for (const JsonValue& record : list->GetArray()) {
    const JsonValue* number = MemberOf(record, NumberMember);
    if (number && number->IsInt64()) records[number->GetInt64()] = &record;
  }
  return records;
}

std::string Counted(std::size_t count, const BoardFileKind& kind) {
  return std::to_string(count) + ' ' + std::string(count == 1 ? kind.record : kind.place);
}

void ListChanges(const JsonValue* before, const JsonValue* after, const BoardFileKind& kind, const std::string& file,
                 std::vector<std::string>& lines) {
  const std::map<long long, const JsonValue*> old = ByNumber(before), now = ByNumber(after);
  std::map<long long, bool> numbers;
  for (const auto& [number, record] : old) numbers[number] = true;
  for (const auto& [number, record] : now) numbers[number] = true;
  for (const auto& [number, unused] : numbers) {
    const std::string record = file + std::string(kind.record) + ' ' + std::to_string(number) + ": ";
    const auto was = old.find(number), is = now.find(number);
    if (was == old.end()) {
      lines.push_back(record + "added");
    } else if (is == now.end()) {
      lines.push_back(record + "removed");
    } else if (const std::string changed = ChangedMembers(*was->second, *is->second); !changed.empty()) {
      lines.push_back(record + changed);
    }
  }
  lines.push_back(file + Counted(old.size(), kind) + " in use before, " + std::to_string(now.size()) + " after");
}

// The lines of the file `index`, which both boards hold with other bytes.
std::vector<std::string> FileChanges(const Board& before, const Board& after, std::size_t index) {
  const BoardFileKind& kind = BoardFileKinds[index];
  const std::string file = std::string(kind.fileName) + ": ";
  const std::unique_ptr<JsonTree> old = FileDocument(before, index), now = FileDocument(after, index);
  std::vector<std::string> lines;
  const JsonValue* was = Part(*old, "", kind.section);
  const JsonValue* is = Part(*now, "", kind.section);
  if (is && is->IsObject() && was && was->IsObject()) {
    if (const std::string changed = ChangedMembers(*was, *is); !changed.empty()) {
      lines.push_back(file + std::string(kind.record) + ": " + changed);
    }
  } else if (is && is->IsArray()) {
    ListChanges(was, is, kind, file, lines);
  } else if (!Same(was, is)) {
    lines.push_back(file + std::string(kind.place) + (is ? ": added" : ": removed"));
  }
  const JsonValue* countWas = Part(*old, RecordCountsMember, kind.section);
  const JsonValue* countIs = Part(*now, RecordCountsMember, kind.section);
  if (!Same(countWas, countIs) && countWas && countIs) {
    lines.push_back(file + std::to_string(countWas->GetInt64()) + " records in the file before, " +
                    std::to_string(countIs->GetInt64()) + " after");
  }
  if (!Same(Part(*old, TailsMember, kind.section), Part(*now, TailsMember, kind.section))) {
    lines.push_back(file + "the bytes past the last record");
  }
  if (lines.empty()) lines.push_back(file + "changed");
  return lines;
}

}  // namespace

std::vector<std::string> BoardChanges(const Board& before, const Board& after) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < after.size(); ++i) {
    const std::string file(BoardFileKinds[i].fileName);
    if (!after[i]) {
      if (before[i]) lines.push_back(file + ": not in the document; left as it is");
    } else if (!before[i]) {
      lines.push_back(file + ": a new file");
    } else if (*before[i] == *after[i]) {
      lines.push_back(file + ": unchanged");
    } else {
      const std::vector<std::string> changed = FileChanges(before, after, i);
      lines.insert(lines.end(), changed.begin(), changed.end());
    }
  }
  return lines;
}

}  // namespace qbbs
