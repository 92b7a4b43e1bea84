#include "qbbsconf/find_workers.h"

#include <array>
#include <new>

#include "common/platform.h"
#include "common/process_start.h"

namespace qbbs {
namespace {

// A frame on a pipe: its length in 8 bytes, little-endian, then its bytes.
constexpr std::size_t LengthBytes = 8;

std::string Framed(const std::string& bytes) {
  std::string frame;
  for (std::size_t i = 0; i < LengthBytes; ++i) frame += static_cast<char>((bytes.size() >> (8 * i)) & 0xff);
  return frame + bytes;
}

// The length that the first LengthBytes of `bytes` give.
std::uint64_t FrameLength(std::string_view bytes) {
  std::uint64_t length = 0;
  for (std::size_t i = 0; i < LengthBytes; ++i)
    length |= std::uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
  return length;
}

// Reads exactly out.size() bytes; false at the pipe's end or on a failure.
bool ReadExactly(int fd, std::span<char> out) {
  while (!out.empty()) {
    const platform::Result<std::size_t> got = platform::ReadSome(fd, out);
    if (!got || *got == 0) return false;
    out = out.subspan(*got);
  }
  return true;
}

// One frame from `fd`; false at the pipe's end.
bool ReadFrame(int fd, std::string& frame) {
  std::array<char, LengthBytes> length{};
  if (!ReadExactly(fd, length)) return false;
  frame.resize(FrameLength({length.data(), length.size()}));
  return ReadExactly(fd, frame);
}

// A worker's life: a task, its result, until the walk closes the pipe.
void DoTasks(int input, int output) {
  Bytes room;
  std::string frame;
  while (ReadFrame(input, frame)) {
    const std::optional<FindTask> task = DecodeTask(frame);
    if (!task) return;
    const TaskResult result = RunTask(*task, room);
    std::string bytes;
    try {
      const OutOfMemoryThrows recoverable;
      bytes = Framed(EncodeResult(result));
    } catch (const std::bad_alloc&) {
      bytes = Framed(EncodeResult(FailedTask(*task, "not enough memory to read it")));
    }
    if (!platform::WriteAll(output, bytes)) return;
  }
}

// Why a worker gave no result, as the end of "PATH: cannot be read: ".
std::string EndReason(const platform::Result<platform::ProcessEnd>& end) {
  if (!end) return "its reader was lost (" + platform::ErrorText(end.Error()) + ")";
  if (!end->exited) {
    return "its reader was killed by signal " + std::to_string(end->signal) + " (" + platform::SignalText(end->signal) +
           ")";
  }
  return "its reader ended with status " + std::to_string(end->status) + " before it was done";
}

}  // namespace

FindWorkers::FindWorkers(unsigned count) {
  workers_.reserve(count);
  for (unsigned i = 0; i < count && Start(); ++i) {
  }
}

FindWorkers::~FindWorkers() {
  for (Running& worker : workers_) End(worker, false);
}

bool FindWorkers::Start() {
  std::vector<int> inherited;
  for (const Running& worker : workers_) {
    inherited.push_back(worker.process.toWorker);
    inherited.push_back(worker.process.fromWorker);
  }
  const platform::Result<platform::Worker> started = platform::StartWorker(DoTasks, inherited);
  if (!started) return false;
  workers_.push_back(Running{*started});
  return true;
}

bool FindWorkers::AnyIdle() const {
  for (const Running& worker : workers_) {
    if (!worker.busy) return true;
  }
  return false;
}

bool FindWorkers::AnyBusy() const {
  for (const Running& worker : workers_) {
    if (worker.busy) return true;
  }
  return false;
}

void FindWorkers::Give(std::uint64_t item, const FindTask& task) {
  for (Running& worker : workers_) {
    if (worker.busy) continue;
    worker.busy = true;
    worker.item = item;
    worker.task = task;
    worker.received.clear();
    // A worker that cannot take it has died: its pipe's end says so.
    (void)platform::WriteAll(worker.process.toWorker, Framed(EncodeTask(task)));
    return;
  }
}

std::vector<std::pair<std::uint64_t, TaskResult>> FindWorkers::Collect() {
  std::vector<int> fds;
  for (const Running& worker : workers_) fds.push_back(worker.busy ? worker.process.fromWorker : -1);
  std::vector<std::pair<std::uint64_t, TaskResult>> done;
  const platform::Result<std::vector<bool>> readable = platform::WaitUntilReadable(fds);
  if (!readable) return done;
  std::vector<std::pair<std::size_t, std::string>> lost;  // each worker's index, and what went wrong
  for (std::size_t i = 0; i < workers_.size(); ++i) {
    if (!(*readable)[i] || !workers_[i].busy) continue;
    Received received = Receive(workers_[i]);
    if (received.result) {
      done.emplace_back(workers_[i].item, std::move(*received.result));
    } else if (received.lost) {
      lost.emplace_back(i, received.wrong);
    }
  }
  // From the last, so that those before keep their places.
  for (auto i = lost.rbegin(); i != lost.rend(); ++i) {
    const std::uint64_t item = workers_[i->first].item;
    done.emplace_back(item, Lost(i->first, i->second));
  }
  return done;
}

FindWorkers::Received FindWorkers::Receive(Running& worker) {
  std::array<char, 1 << 16> chunk;
  const platform::Result<std::size_t> got = platform::ReadSome(worker.process.fromWorker, chunk);
  // Ended before its result was whole: what came is no result.
  if (got && *got == 0) return {std::nullopt, true, ""};
  if (!got)
    return {std::nullopt, true, "its reader's pipe could not be read (" + platform::ErrorText(got.Error()) + ")"};
  worker.received.append(chunk.data(), *got);
  if (worker.received.size() < LengthBytes) return {};
  const std::uint64_t length = FrameLength(worker.received);
  if (worker.received.size() - LengthBytes < length) return {};
  std::optional<TaskResult> result;
  if (worker.received.size() - LengthBytes == length) {
    result = DecodeResult(std::string_view(worker.received).substr(LengthBytes));
  }
  if (!result) return {std::nullopt, true, "what its reader gave back is no result"};
  worker.received.clear();
  worker.busy = false;
  return {std::move(result), false, ""};
}

TaskResult FindWorkers::Lost(std::size_t index, const std::string& wrong) {
  Running& worker = workers_[index];
  const FindTask task = worker.task;
  // One that may still run does nothing more.
  if (!wrong.empty()) (void)platform::KillProcess(worker.process.pid);
  (void)platform::CloseFile(worker.process.toWorker);
  (void)platform::CloseFile(worker.process.fromWorker);
  const platform::Result<platform::ProcessEnd> end = platform::WaitForProcess(worker.process.pid);
  workers_.erase(workers_.begin() + static_cast<std::ptrdiff_t>(index));
  Start();
  return FailedTask(task, wrong.empty() ? EndReason(end) : wrong);
}

void FindWorkers::Stop() {
  for (Running& worker : workers_) End(worker, true);
  workers_.clear();
}

void FindWorkers::End(Running& worker, bool kill) {
  if (kill) (void)platform::KillProcess(worker.process.pid);
  (void)platform::CloseFile(worker.process.toWorker);
  (void)platform::CloseFile(worker.process.fromWorker);
  (void)platform::WaitForProcess(worker.process.pid);
}

}  // namespace qbbs
