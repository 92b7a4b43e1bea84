#include "qbbsconf/find_task.h"

#include <cstring>
#include <new>

#include "common/platform.h"
#include "common/process_start.h"
#include "qbbsconf/archive/archive_reader.h"
#include "qbbsconf/archive/methods/little_endian.h"
#include "qbbsconf/archive/problem_lines.h"
#include "qbbsconf/document/document_export.h"
#include "qbbsconf/document/document_writer.h"
#include "qbbsconf/store/board_reading.h"
#include "qbbsconf/store/location_text.h"

namespace qbbs {
namespace {

// What one task finds, as the serial walk would say it.
class TaskWork {
 public:
  explicit TaskWork(Bytes& room) : room_(room) {}

  void FolderBoard(const std::string& folder);
  void LookAtArchive(const std::string& path, bool named);
  TaskResult Take() { return std::move(result_); }

 private:
  void Emit(const std::string& path, const std::vector<std::string>* inside, Board& board,
            const std::array<std::string, BoardFileKinds.size()>& names);
  void Say(TaskEvent::Kind kind, std::string text) { result_.events.push_back({kind, std::move(text)}); }

  Bytes& room_;
  TaskResult result_;
};

void TaskWork::FolderBoard(const std::string& folder) {
  // Chosen and read under the folder's lock, as export reads it; where an
  // import stopped, the board its journal says the folder holds.
  const FolderReading reading = LockForReading(folder);
  for (const std::string& problem : reading.problems) Say(TaskEvent::Kind::Skipped, problem);
  if (!reading.problems.empty()) return;
  qbbs::FolderBoard read = ReadFolderBoard(reading.folder, room_);
  if (read.notice) Say(TaskEvent::Kind::Note, *read.notice);
  for (const std::string& problem : read.problems) Say(TaskEvent::Kind::Skipped, problem);
  if (read.problems.empty() && read.Any()) Emit(folder, nullptr, read.board, read.names);
}

void TaskWork::LookAtArchive(const std::string& path, bool named) {
  std::string problem;
  // A path given is taken as it leads, a link too; a name of a listing is
  // a regular file, not a link to one.
  const int fd = OpenRegularFile(path, named, problem);
  if (fd < 0) {
    Say(TaskEvent::Kind::Skipped, problem);
    return;
  }
  ArchiveContents contents = ReadArchiveFile(fd);
  (void)platform::CloseFile(fd);
  result_.archivesRead = contents.archivesRead;
  if (!contents.isArchive) return;
  if (!contents.failure.empty()) {
    Say(TaskEvent::Kind::Skipped, path + ": cannot be read: " + contents.failure);
    return;
  }
  for (const std::string& line : ProblemLines(path, contents.problems)) Say(TaskEvent::Kind::Skipped, line);
  for (ArchivedBoard& board : contents.boards) Emit(path, &board.inside, board.board, board.members);
}

void TaskWork::Emit(const std::string& path, const std::vector<std::string>* inside, Board& board,
                    const std::array<std::string, BoardFileKinds.size()>& names) {
  // Names need not be UTF-8: one that is not is written in the form that
  // export takes back (LocationText). The document, written as export
  // writes it but on one line, is its last member.
  const std::string location = inside ? path + ':' + InsideText(*inside) : path;
  std::string out;
  DocumentWriter line(
      [&](std::string_view piece) {
        out.append(piece);
        return true;
      },
      true);
  line.OpenObject();
  line.Name("path");
  line.Text(LocationText(path));
  if (inside) {
    line.Name("inside");
    line.OpenList();
    for (const std::string& part : *inside) line.Text(LocationText(part));
    line.Close();
  }
  // What `qbbsconf export` takes to give this board's document alone.
  line.Name("location");
  line.Text(LocationText(location));
  line.Name("files");
  line.OpenObject();
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!board[i]) continue;
    line.Name(BoardFileKinds[i].fileName);
    line.Text(LocationText(names[i]));
  }
  line.Close();
  // Each file that is not its records exactly, with the bytes past them,
  // which the document keeps; each also said on standard error.
  bool anyPast = false;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::optional<std::size_t> past = board[i] ? BytesPastRecords(i, board[i]->size()) : std::nullopt;
    if (!past) continue;
    if (!anyPast) {
      line.Name("bytesPastRecords");
      line.OpenObject();
    }
    anyPast = true;
    line.Name(BoardFileKinds[i].fileName);
    line.Integer(static_cast<long long>(*past));
    Say(TaskEvent::Kind::Note, PastRecordsNote(location, i, board[i]->size()));
  }
  if (anyPast) line.Close();
  line.Name("document");
  WriteBoardDocument(line, board);
  line.Close();
  line.Finish();
  board = {};
  Say(TaskEvent::Kind::Line, std::move(out));
}

// Bytes of a frame: integers little-endian, a text by its length first.
void PutNumber(std::string& out, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}
void PutText(std::string& out, std::string_view text) {
  PutNumber(out, text.size());
  out.append(text);
}

// Reads back what PutNumber and PutText wrote, each false at the end of
// the bytes.
bool TakeNumber(std::string_view& bytes, std::uint64_t& value) {
  if (bytes.size() < 8) return false;
  value = LittleEndian({reinterpret_cast<const std::uint8_t*>(bytes.data()), 8}, 0, 8);
  bytes.remove_prefix(8);
  return true;
}
bool TakeText(std::string_view& bytes, std::string& text) {
  std::uint64_t size = 0;
  if (!TakeNumber(bytes, size) || size > bytes.size()) return false;
  text.assign(bytes.substr(0, size));
  bytes.remove_prefix(size);
  return true;
}

}  // namespace

TaskResult RunTask(const FindTask& task, Bytes& room) {
  try {
    const OutOfMemoryThrows recoverable;
    TaskWork work(room);
    if (task.kind == TaskKind::FolderBoard) {
      work.FolderBoard(task.path);
    } else {
      work.LookAtArchive(task.path, task.kind == TaskKind::NamedFile);
    }
    return work.Take();
  } catch (const std::bad_alloc&) {
    // What the task held is given back by now.
    room = {};
    return FailedTask(task, "not enough memory to read it");
  }
}

TaskResult FailedTask(const FindTask& task, const std::string& reason) {
  TaskResult result;
  result.events.push_back({TaskEvent::Kind::Skipped, task.path + ": cannot be read: " + reason});
  return result;
}

std::string EncodeTask(const FindTask& task) {
  std::string bytes(1, static_cast<char>(task.kind));
  PutText(bytes, task.path);
  return bytes;
}

std::optional<FindTask> DecodeTask(std::string_view bytes) {
  if (bytes.empty() || static_cast<unsigned char>(bytes[0]) > static_cast<unsigned char>(TaskKind::NamedFile))
    return std::nullopt;
  FindTask task{static_cast<TaskKind>(bytes[0]), {}};
  bytes.remove_prefix(1);
  if (!TakeText(bytes, task.path) || !bytes.empty()) return std::nullopt;
  return task;
}

std::string EncodeResult(const TaskResult& result) {
  std::string bytes;
  PutNumber(bytes, result.archivesRead);
  for (const TaskEvent& event : result.events) {
    bytes += static_cast<char>(event.kind);
    PutText(bytes, event.text);
  }
  return bytes;
}

std::optional<TaskResult> DecodeResult(std::string_view bytes) {
  TaskResult result;
  if (!TakeNumber(bytes, result.archivesRead)) return std::nullopt;
  while (!bytes.empty()) {
    const auto kind = static_cast<unsigned char>(bytes[0]);
    if (kind > static_cast<unsigned char>(TaskEvent::Kind::Line)) return std::nullopt;
    bytes.remove_prefix(1);
    TaskEvent& event = result.events.emplace_back(TaskEvent{static_cast<TaskEvent::Kind>(kind), {}});
    if (!TakeText(bytes, event.text)) return std::nullopt;
  }
  return result;
}

}  // namespace qbbs
