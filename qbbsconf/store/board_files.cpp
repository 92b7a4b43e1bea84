#include "qbbsconf/store/board_files.h"

namespace qbbs {
namespace {

bool IsFile(EntryKind kind) { return kind == EntryKind::Regular || kind == EntryKind::LinkToRegular; }

// The components of `path` that unpacking keeps: none that is empty or
// ".". Nothing when one is "..".
std::optional<std::vector<std::string_view>> KeptComponents(std::string_view path) {
  std::vector<std::string_view> kept;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
    if (part == "..") return std::nullopt;
    if (!part.empty() && part != ".") kept.push_back(part);
  }
  return kept;
}

std::string Joined(std::span<const std::string_view> parts, bool absolute) {
  std::string text;
  for (const std::string_view part : parts) {
    if (absolute || !text.empty()) text += '/';
    text += part;
  }
  return text;
}

}  // namespace

BoardFileChoice ChooseBoardFiles(std::span<const FolderEntry> entries) {
  BoardFileChoice choice;
  std::array<const FolderEntry*, BoardFileKinds.size()> taken{};
  for (const FolderEntry& entry : entries) {
    const std::optional<std::size_t> kind = BoardKindOf(entry.name);
    if (!kind) continue;
    ++choice.matching;
    const FolderEntry*& chosen = taken[*kind];
    const std::string_view capitals = BoardFileKinds[*kind].fileName;
    if (chosen && chosen->name == capitals) continue;
    if (!chosen || entry.name == capitals || entry.name < chosen->name) chosen = &entry;
  }
  for (std::size_t i = 0; i < taken.size(); ++i) {
    if (!taken[i]) continue;
    if (IsFile(taken[i]->kind)) {
      choice.names[i] = taken[i]->name;
    } else {
      choice.notFiles.push_back(*taken[i]);
    }
  }
  return choice;
}

std::string NotAFileText(EntryKind kind) {
  return kind == EntryKind::Folder ? "a folder, not a regular file" : "not a regular file";
}

std::optional<std::string> UnpackedFolder(std::string_view folder) {
  const auto kept = KeptComponents(folder);
  if (!kept) return std::nullopt;
  return Joined(*kept, folder.starts_with('/'));
}

std::optional<MemberPlace> PlaceOfMember(std::string_view path) {
  const auto kept = KeptComponents(path);
  if (!kept || kept->empty()) return std::nullopt;
  const std::span<const std::string_view> folder(kept->data(), kept->size() - 1);
  return MemberPlace{Joined(folder, path.starts_with('/')), std::string(kept->back())};
}

}  // namespace qbbs
