// What `qbbsconf --help` writes first; the lookup, options and exit statuses
// that every report program shares follow it.
constexpr const char* Usage = R"(Usage: qbbsconf export [DIR]
       qbbsconf import FILE DIR [--force]
       qbbsconf find PATH...
       qbbsconf schema
       qbbsconf --help | --version
Writes the configuration files of a QuickBBS 2.75 board (QUICKCFG.DAT,
MSGCFG.DAT, FILECFG.DAT, EVENTCFG.DAT) as one JSON document, and builds the
files back from such a document, byte for byte.

export   writes the document of every file present on standard output. The
         files are taken from DIR, or without DIR from where the report
         programs find them: the current directory, then the folder named by
         QUICKBBS. A file that is absent is absent from the document.
         DIR may also be ARCHIVE[:FOLDER], any file that is not a folder:
         the board inside it is read without unpacking it; FOLDER names its
         folder there, needed when several hold board files.
import   writes the files that the document FILE ("-": standard input)
         describes into the folder DIR. The whole document is checked
         before anything is written; then, with DIR locked against other
         imports (waiting up to 10 seconds for one), every file is written
         under a temporary name in DIR, with the access of the file it
         replaces, and all are renamed into place: all of them or, when
         anything fails, none. A document may be at most 32 MiB.
find     writes one JSON line for each board in the folders under each PATH
         and in the archives there (status 1 when anything was skipped).
schema   writes the JSON Schema of the document on standard output.
  --force    replace files that DIR holds already
  --help     show this text and exit
  --version  show the version and exit

Exit status: 0 done; 1 no configuration file found, a file could not be
read or written, the document changed while it was read, a board file is
no regular file, another import held DIR for 10 seconds, an existing file
would be replaced without --force, standard output could not be written,
or memory ran out; 2 a wrong command line or a document with problems
(nothing written).

For the document's members, see man qbbsconf.
)";

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "board/board_files.h"
#include "common/cannot_message.h"
#include "common/platform.h"
#include "common/regular_file.h"
#include "common/standard_options.h"
#include "qbbsconf/archive_commands.h"
#include "qbbsconf/board_document.h"
#include "qbbsconf/board_files.h"
#include "qbbsconf/document_schema.h"
#include "qbbsconf/shown_text.h"

namespace {

constexpr int Failed = 1;
constexpr int WrongUse = 2;

// The largest document read: a few times the largest that any board
// within MaxBoardFileSize gives, so that an endless stream ends early.
constexpr std::size_t MaxDocumentSize = 32 << 20;

// Whether standard output was closed when the run started; its descriptor
// then holds the null device, where everything written would be lost.
bool outputClosed = false;

// Running out of memory ends the run as every other failure to get what
// it needs does, with status 1 and the reason. Nothing here allocates.
void OutOfMemory() {
  (void)qbbs::platform::WriteAll(2, "qbbsconf: out of memory\n");
  std::_Exit(Failed);
}

// Every message line is shown with its control characters escaped: it
// carries texts of the document, file names and words of the command line.
// Messages go out in one write each, however many lines they have. A
// standard error that cannot be written has nowhere to say so; the exit
// status still tells.
void ToStandardError(std::string_view text) { static_cast<void>(qbbs::platform::WriteAll(2, text)); }

int Complain(const std::vector<std::string>& problems, int status) {
  std::string lines;
  for (const std::string& problem : problems) lines += "qbbsconf: " + qbbs::Shown(problem) + '\n';
  ToStandardError(lines);
  return status;
}

int UsageError(const std::string& problem) {
  ToStandardError("qbbsconf: " + qbbs::Shown(problem) + " (see qbbsconf --help)\n");
  return WrongUse;
}

// False, with a message, when standard output was closed.
bool OutputOpen() {
  if (!outputClosed) return true;
  ToStandardError("qbbsconf: cannot write to standard output (it was closed when qbbsconf started)\n");
  return false;
}

bool WriteOut(std::string_view text) {
  if (!OutputOpen()) return false;
  const qbbs::platform::Status written = qbbs::platform::WriteAll(1, text);
  if (written) return true;
  ToStandardError("qbbsconf: " +
                  qbbs::CannotMessage("write to", "standard output", qbbs::platform::ErrorText(written.Error()),
                                      qbbs::platform::IsTerminal(2)) +
                  '\n');
  return false;
}

int NoBoardFound() {
  std::string names;
  for (const std::string_view name : qbbs::BoardFileNames) names.append(names.empty() ? "" : ", ").append(name);
  return Complain({"no configuration file found (" + names + ")"}, Failed);
}

// A board inside an archive, read whole first: its files are small.
int ExportArchived(const qbbs::ArchiveOperand& archive) {
  const qbbs::FoundBoard found = qbbs::ReadArchivedBoard(archive);
  if (!found.problems.empty()) return Complain(found.problems, Failed);
  bool any = false;
  for (const auto& file : found.board) any = any || file.has_value();
  if (!any) return NoBoardFound();
  return WriteOut(qbbs::ExportDocument(found.board)) ? 0 : Failed;
}

// The board of a folder is written as it is made, from one file at a time,
// so that neither it nor the board is ever held whole. Every file is found
// and checked first, so that a file that cannot be had gives no output.
int ExportFound(const std::optional<std::string>& directory) {
  const qbbs::LocatedBoard located = qbbs::LocateBoard(directory);
  if (!located.problems.empty()) return Complain(located.problems, Failed);
  bool any = false;
  for (const std::string& path : located.paths) any = any || !path.empty();
  if (!any) return NoBoardFound();
  qbbs::Bytes bytes;
  std::string problem;
  // A file is read again for the bytes past its records.
  std::array<std::optional<std::size_t>, qbbs::BoardFileKinds.size()> sizes;
  const bool done = qbbs::ExportDocument(
      [&](std::size_t index) -> const qbbs::Bytes* {
        const std::string& path = located.paths[index];
        if (path.empty()) return nullptr;
        if (!problem.empty() || !qbbs::ReadBoardFile(path, bytes, problem)) return nullptr;
        if (sizes[index] && *sizes[index] != bytes.size()) problem = path + ": changed while it was read";
        sizes[index] = bytes.size();
        return &bytes;
      },
      // Nothing more goes out once a file could not be read.
      [&](std::string_view piece) { return problem.empty() && WriteOut(piece); });
  if (!problem.empty()) return Complain({problem}, Failed);
  return done ? 0 : Failed;
}

// A board in a folder, or inside an archive (ARCHIVE[:FOLDER]).
int Export(const std::optional<std::string>& directory) {
  // Nothing is read for a document that could go nowhere.
  if (!OutputOpen()) return Failed;
  std::optional<qbbs::ArchiveOperand> archive;
  if (directory) archive = qbbs::ArchiveOperandOf(*directory);
  return archive ? ExportArchived(*archive) : ExportFound(directory);
}

std::string TooLargeDocument(const std::string& file) {
  return file + ": larger than " + std::to_string(MaxDocumentSize) + " bytes, the most a document may be";
}

// The text of the document `file` ("-": standard input), at most
// MaxDocumentSize bytes; nothing, with the problem and its exit status,
// when it cannot be had.
std::optional<std::string> ReadDocument(const std::string& file, std::string& problem, int& status) {
  int error = 0;
  const int fd = file == "-" ? 0 : qbbs::platform::OpenInput(file, error);
  status = Failed;
  if (fd < 0) {
    problem = file + ": cannot be read (" + qbbs::platform::ErrorText(error) + ")";
    return std::nullopt;
  }
  bool tooLarge = false;
  std::optional<std::string> text = qbbs::platform::ReadUpTo(fd, MaxDocumentSize, tooLarge, error);
  if (fd != 0) (void)qbbs::platform::CloseFile(fd);
  if (!text) {
    problem = file + ": cannot be read (" + qbbs::platform::ErrorText(error) + ")";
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
// bytes read are then not the document's, and nothing of them is written.
// That is checked once it is read, before any of its problems is named
// (zero bytes read in place of a cut-off end would be named as one), and
// again once every file is written under its temporary name.
int ImportMapped(qbbs::platform::FileView& view, const std::string& file, const std::string& directory, bool force) {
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
  const qbbs::ImportedDocument read = qbbs::ReadDocumentInPlace(std::span(view.Data(), view.Size()), done, readAgain);
  if (const std::string problem = changed(); !problem.empty()) return Complain({problem}, Failed);
  if (!read.problems.empty()) return Complain(read.problems, WrongUse);
  const std::vector<std::string> problems = qbbs::WriteBoard(directory, read.files, force, done, changed);
  return problems.empty() ? 0 : Complain(problems, Failed);
}

int Import(const std::string& file, const std::string& directory, bool force) {
  std::string problem;
  int status = 0;
  if (file != "-") {
    // Only a regular file is mapped, and only one within the limit; any
    // other, and one the system cannot map, is read as a stream.
    bool tooLarge = false;
    std::optional<qbbs::platform::FileView> view = qbbs::platform::FileView::Open(file, MaxDocumentSize, tooLarge);
    if (view) return ImportMapped(*view, file, directory, force);
    if (tooLarge) return Complain({TooLargeDocument(file)}, WrongUse);
  }
  const std::optional<std::string> text = ReadDocument(file, problem, status);
  if (!text) return Complain({problem}, status);
  // Read in place in a copy, the text as it came naming a problem's place;
  // the files are written from the copy.
  std::string copy(text->size() + 1, '\0');
  std::copy(text->begin(), text->end(), copy.begin());
  const auto done = [](const char*, const char*) {};
  const qbbs::ImportedDocument read =
      qbbs::ReadDocumentInPlace(std::span(copy.data(), text->size()), done, [&] { return std::string_view(*text); });
  if (!read.problems.empty()) return Complain(read.problems, WrongUse);
  const std::vector<std::string> problems =
      qbbs::WriteBoard(directory, read.files, force, done, [] { return std::string(); });
  return problems.empty() ? 0 : Complain(problems, Failed);
}

}  // namespace

int main(int argc, char* argv[]) {
  outputClosed = qbbs::platform::PrepareProcess().outputWasClosed;
  std::set_new_handler(OutOfMemory);
  std::vector<std::string> words(argv + 1, argv + argc);
  if (words.size() == 1 && words[0] == "--help") return WriteOut(Usage) ? 0 : Failed;
  if (words.size() == 1 && words[0] == "--version")
    return WriteOut(qbbs::VersionText("qbbsconf", "a QuickBBS 2.75 board's configuration files as JSON and back"))
               ? 0
               : Failed;
  if (words.empty()) return UsageError("no command given");

  const std::string command = words[0];
  std::vector<std::string> operands;
  bool force = false;
  for (std::size_t i = 1; i < words.size(); ++i) {
    if (words[i] == "--force" && command == "import") {
      force = true;
    } else if (words[i].size() > 1 && words[i][0] == '-') {
      return UsageError("unknown option " + words[i]);
    } else {
      operands.push_back(words[i]);
    }
  }
  if (command == "export") {
    if (operands.size() > 1) return UsageError("export takes at most one directory");
    return Export(operands.empty() ? std::nullopt : std::optional<std::string>(operands[0]));
  }
  if (command == "find") {
    if (operands.empty()) return UsageError("find takes one or more paths");
    return qbbs::FindBoards(operands);
  }
  if (command == "schema") {
    if (!operands.empty()) return UsageError("schema takes no operand");
    return WriteOut(qbbs::DocumentSchemaText()) ? 0 : Failed;
  }
  if (command == "import") {
    if (operands.size() != 2) return UsageError("import takes a document and a directory");
    return Import(operands[0], operands[1], force);
  }
  return UsageError("unknown command " + command);
}
