#include "qbbsconf/document_input.h"

#include "common/platform.h"
#include "common/regular_file.h"
#include "qbbsconf/document/document_reader.h"
#include "qbbsconf/exit_status.h"

namespace qbbs {
namespace {

// The document `file` as messages name it.
std::string ShownName(const std::string& file) { return file == "-" ? "standard input" : file; }

// The text of the document `file` ("-": standard input), at most
// MaxDocumentSize bytes; nothing, with how the command ends, when it cannot
// be had. A regular file that another process cuts short or rewrites while
// it is read gives bytes that are not the document's: the file is then
// told apart by its size and times before and after the read.
std::optional<std::string> ReadDocument(const std::string& file, CommandEnd& end) {
  const std::string shown = ShownName(file);
  const auto cannot = [&](int error) {
    end = {Failed, {shown + ": cannot be read (" + platform::ErrorText(error) + ")"}};
    return std::nullopt;
  };
  int error = 0;
  const int fd = file == "-" ? 0 : platform::OpenInput(file, error);
  if (fd < 0) return cannot(error);
  const platform::Result<platform::FileStamp> before = platform::StampOf(fd);
  bool tooLarge = false;
  std::optional<std::string> text = platform::ReadUpTo(fd, MaxDocumentSize, tooLarge, error);
  const platform::Result<platform::FileStamp> after = platform::StampOf(fd);
  if (fd != 0) (void)platform::CloseFile(fd);
  if (!text) return cannot(error);
  if (tooLarge) {
    end = {WrongUse,
           {shown + ": larger than " + std::to_string(MaxDocumentSize) + " bytes, the most a document may be"}};
    return std::nullopt;
  }
  if (before && before->identity.regular && (!after || !(*after == *before) || after->size != text->size())) {
    end = {Failed, {shown + ": changed while it was read; nothing was written"}};
    return std::nullopt;
  }
  return text;
}

}  // namespace

DocumentBoard ReadDocumentBoard(const std::string& file) {
  DocumentBoard result;
  const std::optional<std::string> text = ReadDocument(file, result.end);
  if (!text) return result;
  ImportedBoard imported = ImportDocument(*text);
  if (!imported.problems.empty()) {
    // Each problem named in the document, as a compiler names a line of a
    // source: "FILE:LINE:COLUMN: what", or "FILE: member: what".
    const std::string prefix = ShownName(file) + (imported.placedInText ? ":" : ": ");
    for (std::string& problem : imported.problems) problem.insert(0, prefix);
    result.end = {WrongUse, std::move(imported.problems)};
    return result;
  }
  result.board = std::move(imported.board);
  return result;
}

}  // namespace qbbs
