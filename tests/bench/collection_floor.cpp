// The floor that `qbbsconf find` is measured against: it walks the same
// tree, reads every board file, and lists and reads every member of every
// archive with libarchive (an archive inside one from memory), and does
// nothing else: no choice of files, no document, no output.
//
// usage: collection_floor PATH
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include <archive.h>
#include <archive_entry.h>

namespace {

namespace fs = std::filesystem;

struct archive* NewReader() {
  struct archive* a = archive_read_new();
  for (auto filter :
       {archive_read_support_filter_gzip, archive_read_support_filter_bzip2, archive_read_support_filter_compress,
        archive_read_support_filter_xz, archive_read_support_filter_lzip, archive_read_support_filter_zstd,
        archive_read_support_filter_lz4}) {
    filter(a);
  }
  for (auto format :
       {archive_read_support_format_zip, archive_read_support_format_lha, archive_read_support_format_7zip,
        archive_read_support_format_rar, archive_read_support_format_rar5, archive_read_support_format_tar,
        archive_read_support_format_cpio, archive_read_support_format_cab, archive_read_support_format_iso9660}) {
    format(a);
  }
  return a;
}

std::size_t members = 0;

void ReadMembers(struct archive* a) {
  struct archive_entry* entry = nullptr;
  std::vector<std::uint8_t> bytes;
  while (archive_read_next_header(a, &entry) == ARCHIVE_OK) {
    if (archive_entry_filetype(entry) != AE_IFREG) continue;
    ++members;
    bytes.clear();
    char buffer[65536];
    for (la_ssize_t got; (got = archive_read_data(a, buffer, sizeof buffer)) > 0;)
      bytes.insert(bytes.end(), buffer, buffer + got);
    struct archive* inner = NewReader();
    if (archive_read_open_memory(inner, bytes.data(), bytes.size()) == ARCHIVE_OK) ReadMembers(inner);
    archive_read_free(inner);
  }
}

bool IsBoardFile(std::string name) {
  for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return name == "QUICKCFG.DAT" || name == "MSGCFG.DAT" || name == "FILECFG.DAT" || name == "EVENTCFG.DAT";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::vector<std::uint8_t> file(1 << 20);
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(argv[1])) {
    if (!entry.is_regular_file()) continue;
    if (IsBoardFile(entry.path().filename().string())) {
      const int fd = open(entry.path().c_str(), O_RDONLY);
      if (fd < 0 || read(fd, file.data(), file.size()) < 0) return 1;
      close(fd);
      continue;
    }
    struct archive* a = NewReader();
    if (archive_read_open_filename(a, entry.path().c_str(), 65536) == ARCHIVE_OK) ReadMembers(a);
    archive_read_free(a);
  }
  std::printf("%zu\n", members);
  return 0;
}
