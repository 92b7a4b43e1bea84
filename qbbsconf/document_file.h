// The file that `export -o FILE` writes: the document is held until the
// export has succeeded, then written under a temporary name beside FILE and
// renamed into place, so that FILE holds the old file or the whole new
// document at every moment, and is left as it was when the export fails.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/file_replace.h"

namespace qbbs {

class DocumentFile {
 public:
  // FILE's folder opened and FILE looked at before anything is read: it
  // must be absent or a regular file (not a link, nor one of a board's
  // files' names). Nothing, with `problem` set, when it cannot be written.
  static std::optional<DocumentFile> Prepare(const std::string& path, std::string& problem);

  // Takes the next piece of the document.
  void Append(std::string_view piece) { text_.append(piece); }

  // Writes what was taken into FILE: a temporary beside it (with FILE's
  // access, or a new file's), synced and renamed over it. False, with
  // `problem` set and FILE as it was, when any step fails.
  bool Commit(std::string& problem);

 private:
  DocumentFile(std::string path, platform::Folder folder, std::string name, platform::FileAccess access)
      : path_(std::move(path)), folder_(std::move(folder)), name_(std::move(name)), access_(access) {}

  std::string path_;
  platform::Folder folder_;
  std::string name_;
  platform::FileAccess access_;
  std::string text_;
};

}  // namespace qbbs
