#include "qbbsconf/document_input.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string_view>

#include "common/platform.h"
#include "common/regular_file.h"
#include "qbbsconf/exit_status.h"

namespace qbbs {
namespace {

std::string TooLargeDocument(const std::string& file) {
  return file + ": larger than " + std::to_string(MaxDocumentSize) + " bytes, the most a document may be";
}

// The text of the document `file` ("-": standard input), at most
// MaxDocumentSize bytes; nothing, with the problem and its exit status,
// when it cannot be had.
std::optional<std::string> ReadDocument(const std::string& file, std::string& problem, int& status) {
  int error = 0;
  const int fd = file == "-" ? 0 : platform::OpenInput(file, error);
  status = Failed;
  if (fd < 0) {
    problem = file + ": cannot be read (" + platform::ErrorText(error) + ")";
    return std::nullopt;
  }
  bool tooLarge = false;
  std::optional<std::string> text = platform::ReadUpTo(fd, MaxDocumentSize, tooLarge, error);
  if (fd != 0) (void)platform::CloseFile(fd);
  if (!text) {
    problem = file + ": cannot be read (" + platform::ErrorText(error) + ")";
    return std::nullopt;
  }
  if (tooLarge) {
    problem = TooLargeDocument(file);
    status = WrongUse;
    return std::nullopt;
  }
  return text;
}

// A document in a regular file is read where the system maps it, and the
// pages read are let go of as the files are built, so that neither the
// document nor the board is held in memory whole.
// The reader changes the text it reads; a problem's place is named in the
// text as the file holds it, read again for that.
// Another process may cut the document short or rewrite it meanwhile: the
// bytes read are then not the document's, and nothing of them is used.
// That is checked once it is read, before any of its problems is named
// (zero bytes read in place of a cut-off end would be named as one); `use`
// asks again as it needs.
CommandEnd WithMapped(platform::FileView& view, const std::string& file, const DocumentUse& use) {
  const auto changed = [&]() -> std::string {
    return view.Changed() ? file + ": changed while it was read; nothing was written" : std::string();
  };
  const auto done = [&](const char* from, const char* to) { view.Release(from, to); };
  std::string original;
  const auto readAgain = [&]() -> std::string_view {
    std::string problem;
    int status = 0;
    std::optional<std::string> text = ReadDocument(file, problem, status);
    original = text ? std::move(*text) : std::string();
    return original;
  };
  const ImportedDocument read = ReadDocumentInPlace(std::span(view.Data(), view.Size()), done, readAgain);
  if (std::string problem = changed(); !problem.empty()) return {Failed, {std::move(problem)}};
  if (!read.problems.empty()) return {WrongUse, read.problems};
  return use(read.files, done, changed);
}

}  // namespace

CommandEnd WithDocument(const std::string& file, const DocumentUse& use) {
  if (file != "-") {
    // Only a regular file is mapped, and only one within the limit; any
    // other, and one the system cannot map, is read as a stream.
    bool tooLarge = false;
    std::optional<platform::FileView> view = platform::FileView::Open(file, MaxDocumentSize, tooLarge);
    if (view) return WithMapped(*view, file, use);
    if (tooLarge) return {WrongUse, {TooLargeDocument(file)}};
  }
  std::string problem;
  int status = 0;
  const std::optional<std::string> text = ReadDocument(file, problem, status);
  if (!text) return {status, {problem}};
  // Read in place in a copy, the text as it came naming a problem's place;
  // the files are written from the copy.
  std::string copy(text->size() + 1, '\0');
  std::copy(text->begin(), text->end(), copy.begin());
  const auto done = [](const char*, const char*) {};
  const ImportedDocument read =
      ReadDocumentInPlace(std::span(copy.data(), text->size()), done, [&] { return std::string_view(*text); });
  if (!read.problems.empty()) return {WrongUse, read.problems};
  return use(read.files, done, [] { return std::string(); });
}

}  // namespace qbbs
