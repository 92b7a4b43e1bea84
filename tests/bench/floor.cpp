// The floor a program is measured against: it reads the bytes a program
// reads from its input file and writes the bytes the program writes (report,
// console and display), each in one system call, and does nothing else.
//
// usage: bench_floor INPUT BYTES_READ REPORT REPORT_BYTES CONSOLE_BYTES DISPLAY_BYTES
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

char input[1 << 20];

bool WriteOnce(int fd, const char* bytes) {
  const std::size_t size = std::strlen(bytes);
  return size == 0 || write(fd, bytes, size) == static_cast<ssize_t>(size);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) return 2;
  const std::size_t wanted = std::strtoul(argv[2], nullptr, 10);
  if (wanted > sizeof input) return 2;
  const int in = open(argv[1], O_RDWR);
  if (in < 0 || read(in, input, wanted) != static_cast<ssize_t>(wanted)) return 1;
  const int report = open(argv[3], O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (report < 0 || !WriteOnce(report, argv[4]) || close(report) != 0) return 1;
  if (!WriteOnce(1, argv[5]) || !WriteOnce(2, argv[6])) return 1;
  return 0;
}
