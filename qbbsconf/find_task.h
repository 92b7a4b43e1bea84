// One piece of `find`'s work that depends on nothing else of the walk:
// a folder's board read under its lock, or a file looked at as an
// archive. What it finds is kept in the order the walk says it, so that
// the walk writes it when its turn comes, whichever process did the work.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qbbsconf/document/board_document.h"

namespace qbbs {

enum class TaskKind : std::uint8_t {
  FolderBoard,  // the board of the folder `path`
  ListedFile,   // a regular file of a folder's listing, never a link
  NamedFile,    // a file given on the command line, taken as its path leads
};

struct FindTask {
  TaskKind kind = TaskKind::FolderBoard;
  std::string path;
};

// What a task says, in order: a message that skips what it names, one that
// skips nothing, or a board's JSON line with its newline.
struct TaskEvent {
  enum class Kind : std::uint8_t { Skipped, Note, Line };
  Kind kind = Kind::Note;
  std::string text;  // a message without "qbbsconf: "
};

struct TaskResult {
  std::uint64_t archivesRead = 0;  // counted before any of its events is written
  std::vector<TaskEvent> events;
};

// Does `task`; `room` holds one board file, kept from one task to the next.
// Memory running out in the task is its own problem ("not enough memory
// to read it"), not the end of the run.
TaskResult RunTask(const FindTask& task, Bytes& room);

// The message of a task that has no result of its own: PATH: cannot be
// read: `reason`.
TaskResult FailedTask(const FindTask& task, const std::string& reason);

// Tasks and results as bytes, to be passed between processes; nothing when
// the bytes are no such thing.
std::string EncodeTask(const FindTask& task);
std::optional<FindTask> DecodeTask(std::string_view bytes);
std::string EncodeResult(const TaskResult& result);
std::optional<TaskResult> DecodeResult(std::string_view bytes);

}  // namespace qbbs
