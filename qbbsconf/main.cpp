// What `qbbsconf --help` writes first; the lookup, options and exit statuses
// that every report program shares follow it.
constexpr const char* Usage = R"(Usage: qbbsconf export [DIR]
       qbbsconf import FILE DIR [--force]
       qbbsconf schema
       qbbsconf --help | --version
Writes the configuration files of a QuickBBS 2.75 board (QUICKCFG.DAT,
MSGCFG.DAT, FILECFG.DAT, EVENTCFG.DAT) as one JSON document, and builds the
files back from such a document, byte for byte.

export   writes the document of every file present on standard output. The
         files are taken from DIR, or without DIR from where the report
         programs find them: the current directory, then the folder named by
         QUICKBBS. A file that is absent is absent from the document.
import   writes the files that the document FILE ("-": standard input)
         describes into the folder DIR. The whole document is checked
         before anything is written; each file is written under a temporary
         name in DIR and then renamed into place.
schema   writes the JSON Schema of the document on standard output.
  --force    replace files that DIR holds already
  --help     show this text and exit
  --version  show the version and exit

Exit status: 0 done; 1 no configuration file found, a file could not be
read or written, or an existing file would be replaced without --force;
2 a wrong command line or a document with problems (nothing written).

For the document's members, see man qbbsconf.
)";

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qbbsconf/board_document.h"
#include "qbbsconf/board_files.h"
#include "qbbsconf/document_schema.h"
#include "common/platform.h"
#include "common/standard_options.h"

namespace {

constexpr int Failed = 1;
constexpr int WrongUse = 2;

int Complain(const std::vector<std::string>& problems, int status) {
  for (const std::string& problem : problems) std::cerr << "qbbsconf: " << problem << '\n';
  return status;
}

int UsageError(const std::string& problem) {
  std::cerr << "qbbsconf: " << problem << " (see qbbsconf --help)\n";
  return WrongUse;
}

bool WriteOut(std::string_view text) {
  if (qbbs::platform::WriteAll(1, text)) return true;
  std::cerr << "qbbsconf: cannot write to standard output (" << qbbs::platform::ErrorText(errno) << ")\n";
  return false;
}


// The document is written as it is made, from one file at a time, so that
// neither it nor the board is ever held whole.
int Export(const std::optional<std::string>& directory) {
  const qbbs::LocatedBoard located = qbbs::LocateBoard(directory);
  if (!located.problems.empty()) return Complain(located.problems, Failed);
  bool any = false;
  for (const std::string& path : located.paths) any = any || !path.empty();
  if (!any) {
    return Complain({"no configuration file found (QUICKCFG.DAT, MSGCFG.DAT, FILECFG.DAT, EVENTCFG.DAT)"}, Failed);
  }
  qbbs::Bytes bytes;
  std::string problem;
  bool written = true;
  const bool done = qbbs::ExportDocument(
      [&](std::size_t index) -> const qbbs::Bytes* {
        if (located.paths[index].empty()) return nullptr;
        if (problem.empty() && !qbbs::ReadBoardFile(located.paths[index], bytes, problem)) bytes.clear();
        return &bytes;
      },
      [&](std::string_view piece) { return written = WriteOut(piece); });
  if (!problem.empty()) return Complain({problem}, Failed);
  return done && written ? 0 : Failed;
}

std::optional<std::string> ReadDocument(const std::string& file) {
  std::FILE* in = file == "-" ? stdin : std::fopen(file.c_str(), "rb");
  if (!in) return std::nullopt;
  std::string text;
  char buffer[65536];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, got);
  const bool failed = std::ferror(in) != 0;
  if (in != stdin) std::fclose(in);
  if (failed) return std::nullopt;
  return text;
}

// A document in a regular file is read where the system maps it, and the
// pages read are let go of as the files are built, so that neither the
// document nor the board is held in memory whole.
int ImportMapped(qbbs::platform::FileView& view, const std::string& directory, bool force) {
  const auto done = [&](const char* from, const char* to) { view.Release(from, to); };
  const qbbs::ImportedDocument read = qbbs::ReadDocumentInPlace(std::span(view.Data(), view.Size()), done);
  if (!read.problems.empty()) return Complain(read.problems, WrongUse);
  const std::vector<std::string> problems = qbbs::WriteBoard(directory, read.files, force, done);
  return problems.empty() ? 0 : Complain(problems, Failed);
}

int Import(const std::string& file, const std::string& directory, bool force) {
  if (file != "-") {
    if (std::optional<qbbs::platform::FileView> view = qbbs::platform::FileView::Open(file)) {
      return ImportMapped(*view, directory, force);
    }
  }
  const std::optional<std::string> text = ReadDocument(file);
  if (!text) return Complain({file + ": cannot be read"}, Failed);
  const qbbs::ImportedBoard imported = qbbs::ImportDocument(*text);
  if (!imported.problems.empty()) return Complain(imported.problems, WrongUse);
  const std::vector<std::string> problems = qbbs::WriteBoard(directory, imported.board, force);
  return problems.empty() ? 0 : Complain(problems, Failed);
}

}  // namespace

int main(int argc, char* argv[]) {
  qbbs::platform::PrepareProcess();
  std::vector<std::string> words(argv + 1, argv + argc);
  if (words.size() == 1 && words[0] == "--help") return WriteOut(Usage) ? 0 : Failed;
  if (words.size() == 1 && words[0] == "--version") return WriteOut(qbbs::VersionText("qbbsconf", "a QuickBBS 2.75 board's configuration files as JSON and back")) ? 0 : Failed;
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
