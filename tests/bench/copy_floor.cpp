// The floor qbbsconf is measured against: it reads the bytes qbbsconf reads
// and writes the bytes it writes, each file in one system call, and does
// nothing else. The bytes to write are mapped from a copy made beforehand
// (no read call copies them); a file written with --sync is synced, as
// qbbsconf syncs every file it writes.
//
// usage: bench_copy_floor (read INPUT | write OUTPUT COPY | write-synced OUTPUT COPY)...
//        OUTPUT "-" is standard output
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool ReadOnce(const char* path) {
  const int fd = open(path, O_RDONLY);
  struct stat info {};
  if (fd < 0 || fstat(fd, &info) != 0) return false;
  const std::size_t size = static_cast<std::size_t>(info.st_size);
  void* buffer = std::malloc(size + 1);
  const bool read_ = buffer && read(fd, buffer, size + 1) == static_cast<ssize_t>(size);
  std::free(buffer);
  return close(fd) == 0 && read_;
}

bool WriteOnce(const char* path, const char* copy, bool synced) {
  const int from = open(copy, O_RDONLY);
  struct stat info {};
  if (from < 0 || fstat(from, &info) != 0) return false;
  const std::size_t size = static_cast<std::size_t>(info.st_size);
  void* bytes = size == 0 ? nullptr : mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, from, 0);
  if (bytes == MAP_FAILED) return false;
  const bool toOutput = std::string_view(path) == "-";
  const int fd = toOutput ? 1 : open(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) return false;
  bool done = size == 0 || write(fd, bytes, size) == static_cast<ssize_t>(size);
  if (synced) done = fsync(fd) == 0 && done;
  if (!toOutput) done = close(fd) == 0 && done;
  return done;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc;) {
    const std::string_view step = argv[i];
    if (step == "read" && i + 1 < argc) {
      if (!ReadOnce(argv[i + 1])) return 1;
      i += 2;
    } else if ((step == "write" || step == "write-synced") && i + 2 < argc) {
      if (!WriteOnce(argv[i + 1], argv[i + 2], step == "write-synced")) return 1;
      i += 3;
    } else {
      return 2;
    }
  }
  return 0;
}
