#include "qbbsconf/document_file.h"

#include <cerrno>

#include "common/platform.h"
#include "qbbsconf/board_file_path.h"

namespace qbbs {
namespace {

std::string Cannot(const std::string& path, int error) {
  return path + ": cannot be written (" + platform::ErrorText(error) + ")";
}

// The temporary's name beside `name` at the attempt `attempt`: one taken
// (by another run, or left by one that was killed) sends the next attempt
// to the next name.
std::string TemporaryName(const std::string& name, int attempt) {
  return "." + name + ".qbbsconf-new-" + std::to_string(attempt);
}

}  // namespace

std::optional<DocumentFile> DocumentFile::Prepare(const std::string& path, std::string& problem) {
  const std::string name(BaseNameOf(path));
  if (name.empty() || name == "." || name == "..") {
    problem = path + ": a folder, not a file to write the document into";
    return std::nullopt;
  }
  if (NamesBoardFile(name)) {
    problem = path + ": a board file's name; the document is written into a file of its own";
    return std::nullopt;
  }
  int error = 0;
  platform::Folder folder = platform::OpenFolder(FolderOfPath(path), error);
  if (!folder.IsOpen()) {
    problem = Cannot(path, error);
    return std::nullopt;
  }
  const std::optional<platform::EntryInfo> info = platform::InfoAt(folder, name, false, error);
  if (!info) {
    problem = Cannot(path, error);
    return std::nullopt;
  }
  if (info->kind != platform::FileKind::Absent && info->kind != platform::FileKind::Regular) {
    problem = path + ": " + std::string(platform::KindName(info->kind)) + ", not a regular file to replace";
    return std::nullopt;
  }
  const platform::FileAccess access =
      info->kind == platform::FileKind::Regular ? info->access : platform::NewFileAccess();
  return DocumentFile(path, std::move(folder), name, access);
}

bool DocumentFile::Commit(std::string& problem) {
  int error = 0;
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temporary = TemporaryName(name_, attempt);
    fd = platform::CreateEntry(folder_, temporary, access_, error);
    if (fd < 0 && error != EEXIST) break;
  }
  if (fd < 0) {
    problem = Cannot(path_, error);
    return false;
  }
  const platform::Status written = platform::WriteAll(fd, text_);
  const bool synced = written && platform::SyncFile(fd);
  const int syncError = errno;
  const platform::Status closed = platform::CloseFile(fd);
  int reason = !written ? written.Error() : !synced ? syncError : !closed ? closed.Error() : 0;
  if (reason == 0 && !platform::RenameEntry(folder_, temporary, name_, error)) reason = error;
  if (reason != 0) {
    int ignored = 0;
    (void)platform::RemoveEntry(folder_, temporary, ignored);
    problem = Cannot(path_, reason);
    return false;
  }
  (void)platform::SyncFolder(folder_, error);
  return true;
}

}  // namespace qbbs
