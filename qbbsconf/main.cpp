// qbbsconf: reads the command line, runs the command it names (export,
// import, recover, check, find, schema, or the help or version asked for) and writes
// its output and its messages.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/board_files.h"
#include "common/locate.h"
#include "common/platform.h"
#include "common/process_start.h"
#include "common/standard_options.h"
#include "qbbsconf/archive/archive_operand.h"
#include "qbbsconf/archive/archived_board.h"
#include "qbbsconf/board_file_path.h"
#include "qbbsconf/document/board_changes.h"
#include "qbbsconf/document/document_export.h"
#include "qbbsconf/document/document_schema.h"
#include "qbbsconf/document/nearest_name.h"
#include "qbbsconf/document_file.h"
#include "qbbsconf/document_input.h"
#include "qbbsconf/exit_status.h"
#include "qbbsconf/find_command.h"
#include "qbbsconf/messages.h"
#include "qbbsconf/store/board_reading.h"
#include "qbbsconf/store/board_writer.h"
#include "qbbsconf/usage_text.h"

namespace {

using qbbs::Complain;
using qbbs::Failed;
using qbbs::StandardOutput;
using qbbs::UsageError;

// Running out of memory ends the run as every other failure to get what
// it needs does, with status 1 and the reason. Nothing here allocates.
void OutOfMemory() {
  qbbs::ToStandardError("qbbsconf: out of memory\n");
  std::_Exit(Failed);
}

// The two folders where the report programs look, as a message names them.
std::string FoldersLookedIn() {
  const std::string quickbbs = qbbs::platform::EnvironmentValue("QUICKBBS");
  const std::string folder = qbbs::QuickbbsDirectory(quickbbs);
  return "in the current directory, nor in " + folder +
         (quickbbs.empty() ? ", the root folder (QUICKBBS is unset or empty)" : " (QUICKBBS)");
}

// No board file was found where the report programs look, both folders
// named; some may be there that may only be read, each named with the
// reason.
int NoBoardFound(const std::vector<std::string>& passedOver, const std::string& passedOverFolder) {
  std::string names;
  for (const std::string_view name : qbbs::BoardFileNames) names.append(names.empty() ? "" : ", ").append(name);
  std::vector<std::string> lines = {"no configuration file found (" + names + ") " + FoldersLookedIn()};
  if (!passedOver.empty()) {
    lines.insert(lines.end(), passedOver.begin(), passedOver.end());
    lines.push_back(
        "without DIR only files that may be written are taken, as the report programs take them; "
        "qbbsconf export " +
        passedOverFolder + " reads them as they are");
  }
  return Complain(lines, Failed);
}

// One line for each file of `board`, in `where` (empty: where the report
// programs look), that is not its records exactly: the document keeps the
// rest, and the export is as exact as ever.
void NotePastRecords(const qbbs::Board& board, const std::string& where) {
  std::vector<std::string> notes;
  for (std::size_t i = 0; i < board.size(); ++i) {
    if (!board[i]) continue;
    std::string note = qbbs::PastRecordsNote(where, i, board[i]->size());
    if (!note.empty()) notes.push_back(std::move(note));
  }
  if (!notes.empty()) Complain(notes, 0);
}

// Where export's document goes, piece by piece: standard output, or the
// file of -o, which holds it until the export has succeeded.
using DocumentSink = std::function<bool(std::string_view)>;

// The document of `board`, read from `where`.
int WriteBoardDocument(const qbbs::Board& board, const std::string& where, const DocumentSink& out) {
  const bool written = qbbs::WriteDocument(board, out);
  NotePastRecords(board, where);
  return written ? 0 : Failed;
}

// A board inside an archive, given as `operand`.
int ExportArchived(const qbbs::ArchiveOperand& archive, const std::string& operand, const DocumentSink& out) {
  const qbbs::FoundBoard found = qbbs::ReadArchivedBoard(archive);
  if (!found.problems.empty()) return Complain(found.problems, Failed);
  bool any = false;
  for (const auto& file : found.board) any = any || file.has_value();
  if (!any) return Complain({"no board file in " + operand}, Failed);
  return WriteBoardDocument(found.board, operand, out);
}

// The board of the folder `directory`: locked first, its files chosen and
// read under the lock, so that no import changes the board meanwhile, and
// every file read before anything is written; nothing, once the problems
// are said, when it cannot be had.
std::optional<qbbs::Board> ReadFolder(const std::string& directory) {
  const qbbs::FolderReading reading = qbbs::LockForReading(directory);
  if (!reading.problems.empty()) {
    Complain(reading.problems, Failed);
    return std::nullopt;
  }
  qbbs::Bytes room;
  qbbs::FolderBoard read = qbbs::ReadFolderBoard(reading.folder, room);
  if (read.notice) Complain({*read.notice}, 0);
  if (!read.problems.empty()) {
    Complain(read.problems, Failed);
    return std::nullopt;
  }
  return std::move(read.board);
}

int ExportFolder(const std::string& directory, const DocumentSink& out) {
  const std::optional<qbbs::Board> board = ReadFolder(directory);
  if (!board) return Failed;
  bool any = false;
  for (const auto& file : *board) any = any || file.has_value();
  if (!any) return Complain({"no board file in " + directory}, Failed);
  return WriteBoardDocument(*board, directory, out);
}

// The board where the report programs find its files.
int ExportLookedUp(const DocumentSink& out) {
  const qbbs::LookedUpBoard looked = qbbs::ReadLookedUpBoard();
  if (!looked.notices.empty()) Complain(looked.notices, 0);
  if (!looked.problems.empty()) return Complain(looked.problems, Failed);
  bool any = false;
  for (const auto& file : looked.board) any = any || file.has_value();
  if (!any) return NoBoardFound(looked.passedOver, looked.passedOverFolder);
  return WriteBoardDocument(looked.board, "", out);
}

// A board file given where its folder is meant: named, with the command
// that exports its board.
int BoardFileGiven(const std::string& file) {
  const std::string folder = qbbs::FolderOfPath(file);
  return Complain({file + " is a board file: export its folder, qbbsconf export " + folder}, qbbs::WrongUse);
}

// A board in a folder, or inside an archive (ARCHIVE[:FOLDER]).
int ExportBoard(const std::optional<std::string>& directory, const DocumentSink& out) {
  if (!directory) return ExportLookedUp(out);
  const qbbs::ExportOperand operand = qbbs::ExportOperandOf(*directory);
  if (operand.archive && !operand.archive->inside && qbbs::NamesBoardFile(operand.archive->archive)) {
    return BoardFileGiven(operand.archive->archive);
  }
  if (operand.archive) return ExportArchived(*operand.archive, *directory, out);
  return ExportFolder(operand.folder, out);
}

// The document on standard output, or with `outputFile` into that file,
// which is written only once the export has succeeded and is otherwise
// left as it was. Nothing is read for a document that could go nowhere.
int Export(const std::optional<std::string>& directory, const std::optional<std::string>& outputFile,
           const StandardOutput& out) {
  if (!outputFile) {
    if (!out.Open()) return Failed;
    return ExportBoard(directory, [&](std::string_view piece) { return out.Write(piece); });
  }
  std::string problem;
  std::optional<qbbs::DocumentFile> file = qbbs::DocumentFile::Prepare(*outputFile, problem);
  if (!file) return Complain({problem}, Failed);
  const int status = ExportBoard(directory, [&](std::string_view piece) {
    file->Append(piece);
    return true;
  });
  if (status != 0) return status;
  return file->Commit(problem) ? 0 : Complain({problem}, Failed);
}

// What importing `board` into `directory` would change, written on
// standard output; the folder is read as export reads it.
int DryRun(const qbbs::Board& board, const std::string& directory, const StandardOutput& out) {
  if (!out.Open()) return Failed;
  const std::optional<qbbs::Board> now = ReadFolder(directory);
  if (!now) return Failed;
  std::string text;
  for (const std::string& line : qbbs::BoardChanges(*now, board)) text += line + '\n';
  return out.Write(text) ? 0 : Failed;
}

int Import(const std::string& file, const std::string& directory, const qbbs::Replacing& replacing, bool dryRun,
           const StandardOutput& out) {
  const qbbs::DocumentBoard document = qbbs::ReadDocumentBoard(file);
  if (!document.board) return Complain(document.end.problems, document.end.status);
  if (dryRun) return DryRun(*document.board, directory, out);
  const qbbs::BoardWritten written = qbbs::WriteBoard(directory, *document.board, replacing);
  if (!written.recovered.empty()) Complain(written.recovered, 0);
  return written.problems.empty() ? 0 : Complain(written.problems, Failed);
}

// Finishes or undoes an import stopped in `directory`, and nothing else.
int Recover(const std::string& directory) {
  const qbbs::BoardWritten written = qbbs::RecoverBoard(directory);
  if (!written.recovered.empty()) Complain(written.recovered, 0);
  return written.problems.empty() ? 0 : Complain(written.problems, Failed);
}

// The document read and checked as import reads it, and nothing written.
int Check(const std::string& file) {
  const qbbs::DocumentBoard document = qbbs::ReadDocumentBoard(file);
  return document.board ? 0 : Complain(document.end.problems, document.end.status);
}

// Whether the word of the command line `word` is given as an option.
bool IsOption(const std::string& word) { return word.size() > 1 && word[0] == '-'; }

// An option that `command` (none: before the command) does not take, with
// the one of its own it is nearest to.
int UnknownOption(const std::string& option, std::string_view command) {
  return UsageError("unknown option " + option + qbbs::DidYouMean(option, qbbs::OptionsOf(command)));
}

// A first word that is no command, with the command it is nearest to.
int UnknownCommand(const std::string& word) {
  return UsageError("unknown command " + word + qbbs::DidYouMean(word, qbbs::CommandWords()));
}

// -j N, -jN or --jobs N of find at `i` in `words`, and --shard K/N, taken
// into `options`; true when `words[i]` is none of them. `status` is set
// (and false given) for a value that cannot be taken.
bool TakeFindOption(const std::vector<std::string>& words, std::size_t& i, qbbs::FindOptions& options,
                    std::optional<int>& status) {
  const std::string& word = words[i];
  const bool jobs = word == "-j" || word == "--jobs" || (word.starts_with("-j") && word.size() > 2);
  if (!jobs && word != "--shard") return true;
  const std::string option = jobs && word != "--jobs" ? "-j" : word;
  std::string value;
  if (word.size() > 2 && word.starts_with("-j")) {
    value = word.substr(2);
  } else if (i + 1 == words.size()) {
    status = UsageError(option + (jobs ? " takes a number of processes" : " takes K/N"));
    return false;
  } else {
    value = words[++i];
  }
  if (jobs) {
    const std::optional<unsigned> count = qbbs::FindJobsOf(value);
    if (options.jobs != 0) {
      status = UsageError("find takes one " + option + " N");
    } else if (!count) {
      status = UsageError(option + " takes a whole number of processes from 1 to " + std::to_string(qbbs::MaxFindJobs) +
                          ", not " + value);
    } else {
      options.jobs = *count;
    }
    return false;
  }
  const std::optional<qbbs::Shard> shard = qbbs::ShardOf(value);
  if (options.shard) {
    status = UsageError("find takes one --shard K/N");
  } else if (!shard) {
    status = UsageError("--shard takes K/N, whole numbers with 1 <= K <= N <= " + std::to_string(qbbs::MaxShards) +
                        ", not " + value);
  } else {
    options.shard = shard;
  }
  return false;
}

// The command `command` with the words after it, none of which asks for
// help.
int RunCommand(const std::string& command, const std::vector<std::string>& words, const StandardOutput& out) {
  std::vector<std::string> operands;
  qbbs::Replacing replacing;
  std::optional<std::string> outputFile;
  bool dryRun = false;
  qbbs::FindOptions find;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    std::optional<int> wrong;
    if (command == "find" && !TakeFindOption(words, i, find, wrong)) {
      if (wrong) return *wrong;
    } else if ((word == "-o" || word == "--output") && command == "export") {
      if (i + 1 == words.size()) return UsageError(word + " takes a file");
      if (outputFile) return UsageError("export takes one " + word + " FILE");
      outputFile = words[++i];
    } else if (word == "--force" && command == "import") {
      replacing.existing = true;
    } else if (word == "--follow-links" && command == "import") {
      replacing.throughLinks = true;
    } else if (word == "--dry-run" && command == "import") {
      dryRun = true;
    } else if (IsOption(word)) {
      return UnknownOption(word, command);
    } else {
      operands.push_back(word);
    }
  }
  if (command == "export") {
    if (operands.size() > 1) return UsageError("export takes at most one directory");
    return Export(operands.empty() ? std::nullopt : std::optional<std::string>(operands[0]), outputFile, out);
  }
  if (command == "find") {
    if (operands.empty()) return UsageError("find takes one or more paths");
    return qbbs::FindBoards(operands, find, out);
  }
  if (command == "schema") {
    if (!operands.empty()) return UsageError("schema takes no operand");
    return out.Write(qbbs::DocumentSchemaText()) ? 0 : Failed;
  }
  if (command == "check") {
    if (operands.size() != 1) return UsageError("check takes one document");
    return Check(operands[0]);
  }
  if (command == "recover") {
    if (operands.size() != 1) return UsageError("recover takes one directory");
    return Recover(operands[0]);
  }
  if (operands.size() != 2) return UsageError("import takes a document and a directory");
  return Import(operands[0], operands[1], replacing, dryRun, out);
}

}  // namespace

int main(int argc, char* argv[]) {
  const StandardOutput out(qbbs::StartProcess(OutOfMemory).outputWasClosed);
  const std::vector<std::string> words(argv + 1, argv + argc);
  if (words.empty()) return UsageError("no command given");
  const std::string& first = words[0];
  // -h, --help or help alone, or before a command: `qbbsconf --help export`
  // and `qbbsconf help export` are `qbbsconf export --help`.
  if (qbbs::AsksForHelp(first) || first == "help") {
    if (words.size() == 1) return out.Write(qbbs::Usage()) ? 0 : Failed;
    if (words.size() > 2) return UsageError(first + " takes at most one command");
    if (!qbbs::IsCommand(words[1])) return UnknownCommand(words[1]);
    return out.Write(qbbs::CommandUsage(words[1])) ? 0 : Failed;
  }
  if (words.size() == 1 && first == "--version")
    return out.Write(qbbs::VersionText("qbbsconf", "a QuickBBS 2.75 board's configuration files as JSON and back"))
               ? 0
               : Failed;
  if (IsOption(first)) return UnknownOption(first, "");
  if (!qbbs::IsCommand(first)) return UnknownCommand(first);
  const std::vector<std::string> rest(words.begin() + 1, words.end());
  // Asked anywhere after the command, help is all that is done.
  for (const std::string& word : rest) {
    if (qbbs::AsksForHelp(word)) return out.Write(qbbs::CommandUsage(first)) ? 0 : Failed;
  }
  return RunCommand(first, rest, out);
}
