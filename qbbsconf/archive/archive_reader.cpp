#include "qbbsconf/archive/archive_reader.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include <archive.h>
#include <archive_entry.h>

#include "common/locate.h"
#include "common/platform.h"
#include "qbbsconf/archive/stream_end.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QBBS_HEAP_FROM_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(QBBS_HEAP_FROM_SANITIZER)
#define QBBS_HEAP_FROM_SANITIZER 1
#endif
#ifdef QBBS_HEAP_FROM_SANITIZER
#include <sanitizer/allocator_interface.h>
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

namespace qbbs {
namespace {

constexpr std::size_t ChunkSize = 64 * 1024;
// The error number libarchive gives bytes that no format it reads takes
// (its ARCHIVE_ERRNO_FILE_FORMAT where the system has no EFTYPE).
#ifdef EFTYPE
constexpr int NotAnArchiveError = EFTYPE;
#else
constexpr int NotAnArchiveError = EILSEQ;
#endif
// What is read of a member before asking libarchive whether it is an
// archive; every format read here is recognised from fewer bytes.
constexpr std::size_t HeadSize = 64 * 1024;

// The heap the program holds now: every block handed out, the large ones
// that are mapped on their own included. A decoder's dictionary counts in
// full as soon as it is allocated, before any of it is touched. It is read
// from the whole heap, the one place the program looks at the process's
// state to decide anything, because libarchive takes its memory from malloc
// and offers no allocator of its own through which its decoders' blocks
// could be counted.
std::size_t HeapInUse() {
#ifdef QBBS_HEAP_FROM_SANITIZER
  return __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__)
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#else
  return 0;
#endif
}

using ArchivePtr = std::unique_ptr<struct archive, decltype(&archive_read_free)>;
using Support = int (*)(struct archive*);

// The compression filters whose decoders are built into libarchive. Where
// libarchive lacks one it would start an outside program instead (and says
// so with a warning); such a filter is left out. Bare LZMA (.lzma) is not
// read: without a signature, its test takes many a file for it. Nor is lz4,
// which the statically linked program could not carry.
const std::vector<Support>& BuiltInFilters() {
  static const std::vector<Support> filters = [] {
    std::vector<Support> usable;
    for (Support filter :
         {archive_read_support_filter_gzip, archive_read_support_filter_bzip2, archive_read_support_filter_compress,
          archive_read_support_filter_xz, archive_read_support_filter_lzip, archive_read_support_filter_zstd}) {
      ArchivePtr probe(archive_read_new(), archive_read_free);
      if (probe && filter(probe.get()) == ARCHIVE_OK) usable.push_back(filter);
    }
    return usable;
  }();
  return filters;
}

// A reader of the archive formats that boards are kept in. Not the "raw",
// "empty" and "mtree" formats, which would take any file for an archive.
ArchivePtr NewReader() {
  ArchivePtr a(archive_read_new(), archive_read_free);
  if (!a) return a;
  for (Support filter : BuiltInFilters()) filter(a.get());
  for (Support format :
       {archive_read_support_format_zip, archive_read_support_format_lha, archive_read_support_format_7zip,
        archive_read_support_format_rar, archive_read_support_format_rar5, archive_read_support_format_tar,
        archive_read_support_format_cpio, archive_read_support_format_cab, archive_read_support_format_iso9660}) {
    format(a.get());
  }
  return a;
}

// The archive's bytes opened again from their start, to read the stream
// under its format to its end.
ArchiveReaderPtr FreshReader(bool decode) {
  ArchiveReaderPtr a(archive_read_new(), archive_read_free);
  if (!a) return a;
  if (decode) {
    for (Support filter : BuiltInFilters()) filter(a.get());
  }
  archive_read_support_format_raw(a.get());
  return a;
}

ReopenArchive ReopenBytes(std::span<const std::uint8_t> bytes) {
  return [bytes](bool decode, ArchiveReaderPtr& into) {
    into = FreshReader(decode);
    return into ? archive_read_open_memory(into.get(), bytes.data(), bytes.size()) : ARCHIVE_FATAL;
  };
}

ReopenArchive ReopenFile(int fd) {
  return [fd](bool decode, ArchiveReaderPtr& into) {
    into = FreshReader(decode);
    if (!into) return ARCHIVE_FATAL;
    if (const platform::Status rewound = platform::Rewind(fd); !rewound) {
      archive_set_error(into.get(), rewound.Error(), "cannot go back to the start of the file");
      return ARCHIVE_FATAL;
    }
    return archive_read_open_fd(into.get(), fd, ChunkSize);
  };
}

std::string ErrorOf(struct archive* a) {
  const char* text = archive_error_string(a);
  return text && *text ? text : "unknown error";
}

// Whether the bytes open as an archive of a format read here.
bool OpensAsArchive(std::span<const std::uint8_t> head) {
  // Zero bytes read as the end of an empty tar archive.
  if (std::all_of(head.begin(), head.end(), [](std::uint8_t byte) { return byte == 0; })) return false;
  ArchivePtr a = NewReader();
  return a && archive_read_open_memory(a.get(), head.data(), head.size()) == ARCHIVE_OK;
}

// A member path split into its folder and its name; a leading "./" names
// the root, as it does when the archive is unpacked.
std::pair<std::string, std::string> FolderAndName(std::string_view member) {
  while (member.starts_with("./")) member.remove_prefix(2);
  const std::size_t slash = member.rfind('/');
  if (slash == std::string_view::npos) return {"", std::string(member)};
  std::string_view folder = member.substr(0, slash);
  while (folder.ends_with('/')) folder.remove_suffix(1);
  return {std::string(folder), std::string(member.substr(slash + 1))};
}

// The board files of one folder, by name as stored. The name of the file
// in capitals is taken first, otherwise the first in byte order, as for a
// folder on disk; a name given twice keeps its last member, which is what
// unpacking leaves.
struct FolderFiles {
  struct Member {
    std::string path;
    std::vector<std::uint8_t> bytes;
  };
  std::array<std::map<std::string, Member>, BoardFileKinds.size()> byName;
  bool failed = false;
};

std::string SizeLimitText() { return "larger than " + std::to_string(MaxBoardFileSize) + " bytes"; }

class Reader {
 public:
  explicit Reader(ArchiveContents& out) : out_(out) {}

  // Reads the archive open as `a` at nesting `level`, with `prefix` naming
  // it; its boards go to `boards`. Returns why it could not be read to its
  // end, empty when it could; Stopped() tells whether a limit of the
  // outermost archive was met.
  std::string ReadLevel(struct archive* a, const ReopenArchive& reopen, const std::vector<std::string>& prefix,
                        std::size_t level, std::vector<ArchivedBoard>& boards);

  bool Stopped() const { return !stop_.empty(); }
  const std::string& StopReason() const { return stop_; }

 private:
  enum class Got { Whole, Limit, Failed };

  // Appends up to `limit` further bytes of the current member to `into`.
  Got ReadData(struct archive* a, std::vector<std::uint8_t>& into, std::size_t limit, std::string& error);
  // Leaves the rest of the current member. Where libarchive would have to
  // decode it to get past it anyway, it is read here, so that its bytes
  // count.
  bool SkipRest(struct archive* a, std::string& error);
  bool Count(std::size_t bytes);
  bool HeapAllowed();
  void Problem(std::vector<std::string> inside, std::string reason) {
    out_.problems.push_back({std::move(inside), std::move(reason), {}});
  }

  ArchiveContents& out_;
  std::uint64_t inflated_ = 0;
  std::string stop_;
  std::vector<std::uint8_t> scratch_;
  std::unique_ptr<std::uint8_t[]> chunk_ = std::make_unique_for_overwrite<std::uint8_t[]>(ChunkSize);
};

bool Reader::HeapAllowed() {
  if (HeapInUse() <= MaxDecoderHeap) return true;
  stop_ = "its decoder needs more than " + std::to_string(MaxDecoderHeap >> 20) + " MiB of memory";
  return false;
}

bool Reader::Count(std::size_t bytes) {
  inflated_ += bytes;
  if (inflated_ > MaxInflatedBytes) {
    stop_ = "more than " + std::to_string(MaxInflatedBytes >> 20) + " MiB inflated, the limit for one archive";
    return false;
  }
  return HeapAllowed();
}

Reader::Got Reader::ReadData(struct archive* a, std::vector<std::uint8_t>& into, std::size_t limit,
                             std::string& error) {
  const std::size_t target = into.size() + limit;
  while (into.size() < target) {
    // Through a chunk of its own, so that only the bytes read are added:
    // most members are far shorter than a chunk.
    const std::size_t want = std::min(ChunkSize, target - into.size());
    const la_ssize_t got = archive_read_data(a, chunk_.get(), want);
    if (got < 0) {
      error = ErrorOf(a);
      return Got::Failed;
    }
    into.insert(into.end(), chunk_.get(), chunk_.get() + got);
    if (!Count(static_cast<std::size_t>(got))) return Got::Failed;
    if (got == 0) return Got::Whole;
  }
  return Got::Limit;
}

bool Reader::SkipRest(struct archive* a, std::string& error) {
  const int format = archive_format(a) & ARCHIVE_FORMAT_BASE_MASK;
  const bool seeks = format == ARCHIVE_FORMAT_ZIP || format == ARCHIVE_FORMAT_LHA || format == ARCHIVE_FORMAT_TAR ||
                     format == ARCHIVE_FORMAT_CPIO || format == ARCHIVE_FORMAT_CAB || format == ARCHIVE_FORMAT_ISO9660;
  // A compression filter under the format means that moving on decodes.
  if (seeks && archive_filter_count(a) <= 1) return true;
  for (;;) {
    scratch_.clear();
    const Got got = ReadData(a, scratch_, ChunkSize, error);
    if (got != Got::Limit) return got == Got::Whole;
  }
}

std::string Reader::ReadLevel(struct archive* a, const ReopenArchive& reopen, const std::vector<std::string>& prefix,
                              std::size_t level, std::vector<ArchivedBoard>& boards) {
  ++out_.archivesRead;
  const std::uint64_t countedBefore = inflated_;
  std::map<std::string, FolderFiles> folders;
  std::vector<ArchivedBoard> nestedBoards;
  std::string error;
  for (;;) {
    struct archive_entry* entry = nullptr;
    const int header = archive_read_next_header(a, &entry);
    if (header == ARCHIVE_EOF) break;
    if (!HeapAllowed()) return "";
    // A warning or a retry (a header whose checksum is wrong, skipped by
    // libarchive) means damage: the archive is not read on past it.
    if (header != ARCHIVE_OK) return ErrorOf(a);
    // Folders, links and devices are only names: nothing is followed or made.
    if (archive_entry_filetype(entry) != AE_IFREG) continue;
    const char* pathname = archive_entry_pathname(entry);
    const std::string member = pathname ? pathname : "";
    if (member.empty()) continue;
    std::vector<std::string> where = prefix;
    where.push_back(member);
    const auto split = FolderAndName(member);
    const std::string& folder = split.first;
    const std::string& name = split.second;

    if (const std::optional<std::size_t> kind = BoardKindOf(name)) {
      FolderFiles& files = folders[folder];
      auto leaveOut = [&](std::string reason) {
        std::vector<std::string> board = prefix;
        board.push_back(folder);
        Problem(where, std::move(reason));
        out_.problems.back().board = std::move(board);
        files.failed = true;
      };
      if (archive_entry_is_encrypted(entry)) {
        leaveOut("encrypted, not read");
        continue;
      }
      // A size the archive declares is believed only when it says too much.
      if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > static_cast<la_int64_t>(MaxBoardFileSize)) {
        leaveOut(SizeLimitText());
        if (!SkipRest(a, error)) return Stopped() ? "" : error;
        continue;
      }
      std::vector<std::uint8_t> bytes;
      const Got got = ReadData(a, bytes, MaxBoardFileSize + 1, error);
      if (got == Got::Failed) return Stopped() ? "" : error;
      if (got == Got::Limit) {
        leaveOut(SizeLimitText());
        if (!SkipRest(a, error)) return Stopped() ? "" : error;
        continue;
      }
      files.byName[*kind][name] = {member, std::move(bytes)};
      continue;
    }

    if (archive_entry_is_encrypted(entry)) {
      Problem(where, "encrypted, not read");
      continue;
    }
    std::vector<std::uint8_t> held;
    Got got = ReadData(a, held, HeadSize, error);
    if (got == Got::Failed) return Stopped() ? "" : error;
    if (held.empty() || !OpensAsArchive(held)) {
      if (got == Got::Limit && !SkipRest(a, error)) return Stopped() ? "" : error;
      continue;
    }
    if (level >= MaxArchiveNesting) {
      Problem(where, "an archive nested more than " + std::to_string(MaxArchiveNesting) + " deep, not read");
      if (got == Got::Limit && !SkipRest(a, error)) return Stopped() ? "" : error;
      continue;
    }
    if (got == Got::Limit) {
      got = ReadData(a, held, MaxNestedArchiveSize + 1 - held.size(), error);
      if (got == Got::Failed) return Stopped() ? "" : error;
      if (got == Got::Limit) {
        Problem(where, "an archive inside an archive larger than " + std::to_string(MaxNestedArchiveSize >> 20) +
                           " MiB, not read");
        held = {};
        if (!SkipRest(a, error)) return Stopped() ? "" : error;
        continue;
      }
    }
    ArchivePtr inner = NewReader();
    if (!inner || archive_read_open_memory(inner.get(), held.data(), held.size()) != ARCHIVE_OK) {
      Problem(where, inner ? ErrorOf(inner.get()) : "out of memory");
      continue;
    }
    std::vector<ArchivedBoard> innerBoards;
    const std::string innerError = ReadLevel(inner.get(), ReopenBytes(held), where, level + 1, innerBoards);
    if (Stopped()) return "";
    if (!innerError.empty()) {
      Problem(where, "cannot be read: " + innerError);
    } else {
      std::move(innerBoards.begin(), innerBoards.end(), std::back_inserter(nestedBoards));
    }
  }

  // Read again, the stream counts only the bytes it gives beyond those that
  // were counted as this archive was read.
  std::uint64_t counted = inflated_ - countedBefore;
  const std::string streamError = ReadStreamToItsEnd(a, reopen, [&](std::size_t bytes) {
    const std::uint64_t already = std::min<std::uint64_t>(counted, bytes);
    counted -= already;
    return already == bytes ? HeapAllowed() : Count(static_cast<std::size_t>(bytes - already));
  });
  if (Stopped()) return "";
  if (!streamError.empty()) return streamError;

  for (auto& [folder, files] : folders) {
    if (files.failed) continue;
    ArchivedBoard board;
    board.inside = prefix;
    board.inside.push_back(folder);
    for (std::size_t i = 0; i < BoardFileKinds.size(); ++i) {
      auto& byName = files.byName[i];
      if (byName.empty()) continue;
      auto chosen = byName.find(std::string(BoardFileKinds[i].fileName));
      if (chosen == byName.end()) chosen = byName.begin();
      board.members[i] = std::move(chosen->second.path);
      board.board[i] = std::move(chosen->second.bytes);
    }
    boards.push_back(std::move(board));
  }
  std::move(nestedBoards.begin(), nestedBoards.end(), std::back_inserter(boards));
  return "";
}

ArchiveContents ReadOpened(struct archive* a, int opened, const ReopenArchive& reopen) {
  ArchiveContents out;
  if (opened != ARCHIVE_OK) {
    // Any other failure to open is a failure to read the file.
    if (archive_errno(a) != NotAnArchiveError) {
      out.isArchive = true;
      out.failure = ErrorOf(a);
    }
    return out;
  }
  out.isArchive = true;
  Reader reader(out);
  std::vector<ArchivedBoard> boards;
  const std::string error = reader.ReadLevel(a, reopen, {}, 1, boards);
  if (reader.Stopped() || !error.empty()) {
    out.failure = reader.Stopped() ? reader.StopReason() : error;
    return out;
  }
  std::sort(boards.begin(), boards.end(),
            [](const ArchivedBoard& x, const ArchivedBoard& y) { return x.inside < y.inside; });
  out.boards = std::move(boards);
  return out;
}

// libarchive gives member names in the character set of the calling
// thread's locale and warns of a name it cannot convert, which would make
// every name outside ASCII a failure in the "C" locale the program runs in:
// while an archive is read, this thread alone takes UTF-8.
using Utf8Names = platform::ThreadUtf8Characters;

ArchiveContents OutOfMemory() {
  ArchiveContents out;
  out.isArchive = true;
  out.failure = "out of memory";
  return out;
}

}  // namespace

ArchiveContents ReadArchiveFile(int fd) {
  const Utf8Names names;
  ArchivePtr a = NewReader();
  if (!a) return OutOfMemory();
  return ReadOpened(a.get(), archive_read_open_fd(a.get(), fd, ChunkSize), ReopenFile(fd));
}

ArchiveContents ReadArchiveBytes(std::span<const std::uint8_t> bytes) {
  const Utf8Names names;
  ArchivePtr a = NewReader();
  if (!a) return OutOfMemory();
  return ReadOpened(a.get(), archive_read_open_memory(a.get(), bytes.data(), bytes.size()), ReopenBytes(bytes));
}

std::string InsideText(const std::vector<std::string>& inside) {
  std::string text;
  for (std::size_t i = 0; i < inside.size(); ++i) {
    if (i > 0) text += ':';
    text += inside[i].empty() && i + 1 == inside.size() ? "." : inside[i];
  }
  return text;
}

}  // namespace qbbs
