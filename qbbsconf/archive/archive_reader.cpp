#include "qbbsconf/archive/archive_reader.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "common/locate.h"
#include "common/platform.h"
#include "qbbsconf/archive/archive_extent.h"
#include "qbbsconf/archive/archive_formats.h"
#include "qbbsconf/archive/libarchive_source.h"
#include "qbbsconf/archive/methods/little_endian.h"
#include "qbbsconf/store/board_files.h"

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

// Where a member lies once unpacked, as one text: its folder and name.
std::string PlaceOf(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + '/' + name;
}

// The place a symbolic link in `folder` leads to, within the archive;
// nothing for a target outside it (an absolute one, or one that climbs out).
std::optional<std::string> LinkTarget(const std::string& folder, std::string_view target) {
  if (target.starts_with('/')) return std::nullopt;
  std::vector<std::string> parts;
  auto add = [&](std::string_view path) {
    while (!path.empty()) {
      const std::size_t slash = path.find('/');
      const std::string_view part = path.substr(0, slash);
      path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
      if (part.empty() || part == ".") continue;
      if (part != "..") {
        parts.emplace_back(part);
      } else if (parts.empty()) {
        return false;
      } else {
        parts.pop_back();
      }
    }
    return true;
  };
  if (!add(folder) || !add(target)) return std::nullopt;
  std::string place;
  for (const std::string& part : parts) place += (place.empty() ? "" : "/") + part;
  return place;
}

// The board files of one folder, by name as stored, chosen from as for a
// folder on disk (ChooseBoardFiles); a name given twice keeps its last
// member in the order unpacking writes them (a ZIP's central directory's),
// which is what unpacking leaves. `notFiles`: the entries by a
// board file's name that are no file (a folder, a device), by name.
struct FolderFiles {
  struct Member {
    std::string path;
    std::vector<std::uint8_t> bytes;
    std::optional<std::uint64_t> order{};  // MemberHeader::order
  };
  std::array<std::map<std::string, Member>, BoardFileKinds.size()> byName;
  std::map<std::string, EntryKind> notFiles;
  bool failed = false;
};

// `file` by `name`, unless a member of that name that the format unpacks
// after it was kept already.
void Keep(std::map<std::string, FolderFiles::Member>& byName, const std::string& name, FolderFiles::Member file) {
  const auto kept = byName.find(name);
  if (kept != byName.end() && kept->second.order && file.order && *kept->second.order > *file.order) return;
  byName.insert_or_assign(name, std::move(file));
}

// The last component of a member path, as unpacking would name the file.
std::string_view LastName(std::string_view path) {
  while (path.ends_with('/')) path.remove_suffix(1);
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// A board file that is a link, resolved once the whole archive is read:
// its target may come after it.
struct LinkedFile {
  std::vector<std::string> where;
  std::string folder;
  std::size_t kind = 0;
  std::string name;
  std::string member;
  MemberKind linkKind = MemberKind::HardLink;
  std::string target;                // as stored
  std::optional<std::string> place;  // where it leads within the archive
  bool linksEarlier = false;         // a hard link that MemberHeader::linksEarlier says was met before its target
};

// The board file read so far at `place`, a member path; null for none.
const FolderFiles::Member* BoardFileAt(const std::map<std::string, FolderFiles>& folders, const std::string& place) {
  const std::optional<MemberPlace> split = PlaceOfMember(place);
  const std::optional<std::size_t> kind = split ? BoardKindOf(split->name) : std::nullopt;
  if (!kind) return nullptr;
  const auto folder = folders.find(split->folder);
  if (folder == folders.end()) return nullptr;
  const auto file = folder->second.byName[*kind].find(split->name);
  return file == folder->second.byName[*kind].end() ? nullptr : &file->second;
}

// Each folder of the path `folder` (as PlaceOfMember gives it) whose name
// is a board file's, as an entry of the folder that holds it.
void NoteFolders(std::string_view folder, std::map<std::string, FolderFiles>& folders) {
  for (std::size_t end = folder.find('/', 1); !folder.empty(); end = folder.find('/', end + 1)) {
    const std::string_view path = folder.substr(0, end);
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (BoardKindOf(name)) {
      const std::string_view above = slash == std::string_view::npos || slash == 0 ? "" : path.substr(0, slash);
      folders[std::string(above)].notFiles.emplace(name, EntryKind::Folder);
    }
    if (end == std::string_view::npos) break;
  }
}

std::string SizeLimitText() { return "larger than " + std::to_string(MaxBoardFileSize) + " bytes"; }

std::string NestedSizeLimitText() {
  return "an archive inside an archive larger than " + std::to_string(MaxNestedArchiveSize >> 20) + " MiB, not read";
}

// Whether a DOS program's header, at the start of `look`, says its image
// ends before `size`, the member's: what follows may be an archive (a
// self-extracting one's). A program that ends with the member carries none.
bool ProgramCarriesMore(std::span<const std::uint8_t> look, std::optional<std::uint64_t> size) {
  if (look.size() < 6 || look[0] != 'M' || look[1] != 'Z') return false;
  const std::uint64_t lastPage = Little16(look, 2), pages = Little16(look, 4);
  const std::uint64_t image = pages == 0 ? 0 : (pages - 1) * 512 + (lastPage == 0 ? 512 : lastPage);
  return !size || *size > image;
}

// Whether a member's first look, which bids as no archive, leaves a
// signature further in possible: a self-extracting archive's past its
// program, or an ISO 9660 image's past a system area of 32 KiB that holds a
// boot sector. (A member whose bytes are only copied is read to its end
// anyway, where any other image's is found.)
bool MayBidFurtherIn(std::span<const std::uint8_t> look, const MemberHeader& header) {
  constexpr std::size_t BootMarkAt = 510;
  if (LooksLikeArchive(look)) return false;
  if (ProgramCarriesMore(look, header.size)) return true;
  return look.size() > BootMarkAt + 1 && look[BootMarkAt] == 0x55 && look[BootMarkAt + 1] == 0xAA;
}

class Reader {
 public:
  explicit Reader(ArchiveContents& out) : out_(out) {}

  // Reads the archive that `source` gives at nesting `level`, with
  // `prefix` naming it; its boards go to `boards`. Returns why it could not
  // be read to its end, empty when it could; Stopped() tells whether a
  // limit of the outermost archive was met.
  std::string ReadLevel(MemberSource& source, const std::vector<std::string>& prefix, std::size_t level,
                        std::vector<ArchivedBoard>& boards);

  bool Stopped() const { return !stop_.empty(); }
  const std::string& StopReason() const { return stop_; }

 private:
  enum class Got { Whole, Limit, Failed };

  // Appends up to `limit` further bytes of the current member to `into`,
  // `counted` among those decoded.
  Got ReadData(MemberSource& source, std::vector<std::uint8_t>& into, std::size_t limit, std::string& error,
               bool counted = true);
  // Leaves the rest of the current member. Where the source would have to
  // decode it to get past it anyway, it is read here, so that its bytes
  // count.
  bool SkipRest(MemberSource& source, std::string& error);
  bool Count(std::size_t bytes);
  bool HeapAllowed();
  void Problem(std::vector<std::string> inside, std::string reason) {
    out_.problems.push_back({std::move(inside), std::move(reason), {}});
  }
  // The board files that links name, resolved once every member is in.
  void ResolveLinks(std::vector<LinkedFile>& links, std::map<std::string, FolderFiles>& folders,
                    const std::vector<std::string>& prefix);

  ArchiveContents& out_;
  std::uint64_t inflated_ = 0;
  std::uint64_t copied_ = 0;  // read only to look at members' ends, not counted in inflated_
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

Reader::Got Reader::ReadData(MemberSource& source, std::vector<std::uint8_t>& into, std::size_t limit,
                             std::string& error, bool counted) {
  const std::size_t target = into.size() + limit;
  while (into.size() < target) {
    // Through a chunk of its own, so that only the bytes read are added:
    // most members are far shorter than a chunk.
    const std::size_t want = std::min(ChunkSize, target - into.size());
    const std::ptrdiff_t got = source.Read({chunk_.get(), want}, error);
    if (got < 0) return Got::Failed;
    into.insert(into.end(), chunk_.get(), chunk_.get() + got);
    if (!(counted ? Count(static_cast<std::size_t>(got)) : HeapAllowed())) return Got::Failed;
    if (got == 0) return Got::Whole;
  }
  return Got::Limit;
}

bool Reader::SkipRest(MemberSource& source, std::string& error) {
  if (!source.SkipDecodes()) return source.Skip(error);
  for (;;) {
    scratch_.clear();
    const Got got = ReadData(source, scratch_, ChunkSize, error);
    if (got != Got::Limit) return got == Got::Whole;
  }
}

void Reader::ResolveLinks(std::vector<LinkedFile>& links, std::map<std::string, FolderFiles>& folders,
                          const std::vector<std::string>& prefix) {
  // The regular board files by place, and the links by place, so that a
  // link to a link leads on, a bounded number of times.
  std::map<std::string, const FolderFiles::Member*> files;
  for (const auto& [folder, each] : folders) {
    for (const auto& byName : each.byName) {
      for (const auto& [name, member] : byName) files[PlaceOf(folder, name)] = &member;
    }
  }
  std::map<std::string, const LinkedFile*> linked;
  for (const LinkedFile& link : links) linked[PlaceOf(link.folder, link.name)] = &link;
  constexpr int MaxHops = 8;
  for (const LinkedFile& link : links) {
    FolderFiles& into = folders[link.folder];
    const FolderFiles::Member* found = nullptr;
    // A hard link met before its target leads nowhere, as tar unpacks it.
    std::optional<std::string> place = link.linksEarlier ? std::nullopt : link.place;
    for (int hop = 0; place && !found && hop < MaxHops; ++hop) {
      if (const auto file = files.find(*place); file != files.end()) {
        found = file->second;
      } else if (const auto next = linked.find(*place); next != linked.end()) {
        place = next->second->place;
      } else {
        place.reset();
      }
    }
    if (found) {
      into.byName[link.kind][link.name] = {link.member, found->bytes};
      continue;
    }
    std::string reason = link.linkKind == MemberKind::HardLink ? "a hard link to " : "a symbolic link to ";
    reason += link.target;
    // Still on its way after as many links as are followed: a longer
    // chain, or a loop.
    if (place) {
      reason += ", which starts a chain of more than " + std::to_string(MaxHops) + " links";
    } else if (link.linkKind == MemberKind::SymbolicLink) {
      reason += ", which leads to no board file in the archive";
    } else if (link.linksEarlier && link.place && files.contains(*link.place)) {
      reason += ", which comes after it in the archive: tar does not unpack such a link";
    } else {
      reason += ", which is no board file read from the archive";
    }
    Problem(link.where, std::move(reason));
    out_.problems.back().board = prefix;
    out_.problems.back().board.push_back(link.folder);
    into.failed = true;
  }
}

std::string Reader::ReadLevel(MemberSource& source, const std::vector<std::string>& prefix, std::size_t level,
                              std::vector<ArchivedBoard>& boards) {
  ++out_.archivesRead;
  const std::uint64_t countedBefore = inflated_;
  std::map<std::string, FolderFiles> folders;
  std::vector<LinkedFile> links;
  std::vector<ArchivedBoard> nestedBoards;
  std::string error;
  for (;;) {
    MemberHeader header;
    const MemberSource::Step step = source.Next(header, error);
    if (step == MemberSource::Step::End) break;
    if (!HeapAllowed()) return "";
    if (step == MemberSource::Step::Failed) return error;
    if (header.path.empty()) continue;
    const std::string& member = header.path;
    std::vector<std::string> where = prefix;
    where.push_back(member);
    const std::optional<MemberPlace> split = PlaceOfMember(member);
    if (!split) {
      // Unpacking tools do not agree where such a name goes: a board file
      // by it is named, and what it is of any other member does not count.
      if (BoardKindOf(LastName(member))) Problem(where, std::string(DotDotMemberText));
      if (!SkipRest(source, error)) return Stopped() ? "" : error;
      continue;
    }
    const std::string& folder = split->folder;
    const std::string& name = split->name;
    const std::optional<std::size_t> kind = BoardKindOf(name);
    // Each folder on the way by a board file's name is an entry of the
    // folder above that is no file, as unpacking makes it.
    NoteFolders(folder, folders);
    // Folders and devices are only names: nothing is made. By a board
    // file's name they stand where that file would.
    if (header.kind == MemberKind::Other) {
      if (kind) folders[folder].notFiles.emplace(name, EntryKind::Other);
      continue;
    }
    // A link is followed only where it stands for a board file; unpacked,
    // any other is a name that nothing here reads.
    if (header.kind != MemberKind::Regular && !kind) continue;

    if (kind) {
      FolderFiles& files = folders[folder];
      auto leaveOut = [&](std::string reason) {
        std::vector<std::string> board = prefix;
        board.push_back(folder);
        Problem(where, std::move(reason));
        out_.problems.back().board = std::move(board);
        files.failed = true;
      };
      if (header.kind == MemberKind::SymbolicLink) {
        links.push_back(
            {where, folder, *kind, name, member, header.kind, header.target, LinkTarget(folder, header.target)});
        continue;
      }
      if (header.encrypted) {
        leaveOut("encrypted, not read");
        continue;
      }
      if (!header.notRead.empty()) {
        leaveOut(header.notRead);
        if (!SkipRest(source, error)) return Stopped() ? "" : error;
        continue;
      }
      // A size the archive declares is believed only when it says too much.
      if (header.size && *header.size > MaxBoardFileSize) {
        leaveOut(SizeLimitText());
        if (!SkipRest(source, error)) return Stopped() ? "" : error;
        continue;
      }
      std::vector<std::uint8_t> bytes;
      const Got got = ReadData(source, bytes, MaxBoardFileSize + 1, error);
      if (got == Got::Failed) return Stopped() ? "" : error;
      if (got == Got::Limit) {
        leaveOut(SizeLimitText());
        if (!SkipRest(source, error)) return Stopped() ? "" : error;
        continue;
      }
      if (header.kind == MemberKind::HardLink) {
        // A hard link that carries bytes (cpio keeps a file's bytes with the
        // last of its names) gives them to the file it links to as well, as
        // unpacking writes them into the one file; one without takes that
        // file's bytes.
        if (bytes.empty()) {
          const std::optional<std::string> place = LinkTarget("", header.target);
          if (header.linksEarlier) {
            if (const FolderFiles::Member* linked = place ? BoardFileAt(folders, *place) : nullptr) {
              files.byName[*kind][name] = {member, linked->bytes};
              continue;
            }
          }
          links.push_back({where, folder, *kind, name, member, header.kind, header.target, place, header.linksEarlier});
          continue;
        }
        if (const std::optional<std::string> place = LinkTarget("", header.target)) {
          const std::optional<MemberPlace> target = PlaceOfMember(*place);
          if (const std::optional<std::size_t> targetKind = target ? BoardKindOf(target->name) : std::nullopt) {
            auto& byName = folders[target->folder].byName[*targetKind];
            if (const auto old = byName.find(target->name); old != byName.end()) old->second.bytes = bytes;
          }
        }
      }
      Keep(files.byName[*kind], name, {member, std::move(bytes), header.order});
      continue;
    }

    if (header.encrypted) {
      Problem(where, "encrypted, not read");
      continue;
    }
    // What cannot be read of a member that is no board file is passed
    // over: nothing tells whether it holds one.
    if (!header.notRead.empty()) {
      if (!SkipRest(source, error)) return Stopped() ? "" : error;
      continue;
    }
    std::vector<std::uint8_t> held;
    // Looking is not decoding where the source copies its members' bytes.
    const bool looksDecode = !source.ReadCopies();
    Got got = ReadData(source, held, FirstLookSize, error, looksDecode);
    if (got == Got::Limit && MayBidFurtherIn(held, header)) {
      got = ReadData(source, held, HeadSize - held.size(), error, looksDecode);
    }
    if (got == Got::Failed) return Stopped() ? "" : error;
    if (held.empty()) continue;
    const bool bids = LooksLikeArchive(held);
    if (bids && level >= MaxArchiveNesting) {
      Problem(where, "an archive nested more than " + std::to_string(MaxArchiveNesting) + " deep, not read");
      if (got == Got::Limit && !SkipRest(source, error)) return Stopped() ? "" : error;
      continue;
    }
    // A size the archive declares is believed when it says too much, as
    // for a board file.
    if (bids && header.size && *header.size > MaxNestedArchiveSize) {
      Problem(where, NestedSizeLimitText());
      if (got == Got::Limit && !SkipRest(source, error)) return Stopped() ? "" : error;
      continue;
    }
    if (got == Got::Limit) {
      // A member is read to its end, as far as an archive inside one is,
      // where its first bytes bid as an archive, or where reading costs no
      // more than passing over: its last bytes tell a part of a split
      // archive. Bytes only copied from the archive count apart, up to as
      // many again as may be decoded (a sparse member is no copy).
      const bool copies = !bids && !source.SkipDecodes() && source.ReadCopies() && copied_ < MaxInflatedBytes;
      if (!bids && !source.SkipDecodes() && !copies) {
        if (!SkipRest(source, error)) return Stopped() ? "" : error;
        continue;
      }
      got = ReadData(source, held, MaxNestedArchiveSize + 1 - held.size(), error, !copies);
      if (copies) copied_ += held.size();
      if (got == Got::Failed) return Stopped() ? "" : error;
      if (got == Got::Limit) {
        if (bids) Problem(where, NestedSizeLimitText());
        held = {};
        if (!SkipRest(source, error)) return Stopped() ? "" : error;
        continue;
      }
    }
    const std::span<const std::uint8_t> whole = held;
    const MemberBid bid = BidFor(
        {whole.first(std::min(HeadSize, whole.size())), whole.last(std::min(TailBytes, whole.size())), whole.size()});
    if (!bid.isArchive) continue;
    if (!bid.failure.empty()) {
      Problem(where, bid.failure);
      continue;
    }
    OpenedArchive inner = OpenArchive({-1, held});
    // A file compressed whole that holds no archive is some other file.
    if (!inner.source && !inner.isArchive && StartsAsCheckedStream(held)) continue;
    if (!inner.source) {
      Problem(where, inner.failure.empty() ? "cannot be read" : inner.failure);
      continue;
    }
    std::vector<ArchivedBoard> innerBoards;
    const std::string innerError = ReadLevel(*inner.source, where, level + 1, innerBoards);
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
  const std::string streamError = source.Finish([&](std::size_t bytes) {
    const std::uint64_t already = std::min<std::uint64_t>(counted, bytes);
    counted -= already;
    return already == bytes ? HeapAllowed() : Count(static_cast<std::size_t>(bytes - already));
  });
  if (Stopped()) return "";
  if (!streamError.empty()) return streamError;

  ResolveLinks(links, folders, prefix);
  for (auto& [folder, files] : folders) {
    std::vector<FolderEntry> entries;
    for (const auto& byName : files.byName) {
      for (const auto& each : byName) entries.push_back({each.first, EntryKind::Regular});
    }
    for (const auto& [name, kind] : files.notFiles) entries.push_back({name, kind});
    const BoardFileChoice choice = ChooseBoardFiles(entries);
    ArchivedBoard board;
    board.inside = prefix;
    board.inside.push_back(folder);
    for (const FolderEntry& entry : choice.notFiles) {
      std::vector<std::string> where = prefix;
      where.push_back(PlaceOf(folder, entry.name));
      Problem(std::move(where), NotAFileText(entry.kind));
      out_.problems.back().board = board.inside;
      files.failed = true;
    }
    if (files.failed) continue;
    for (std::size_t i = 0; i < BoardFileKinds.size(); ++i) {
      if (choice.names[i].empty()) continue;
      FolderFiles::Member& chosen = files.byName[i].at(choice.names[i]);
      board.members[i] = std::move(chosen.path);
      board.board[i] = std::move(chosen.bytes);
    }
    boards.push_back(std::move(board));
  }
  std::move(nestedBoards.begin(), nestedBoards.end(), std::back_inserter(boards));
  return "";
}

// libarchive gives member names in the character set of the calling
// thread's locale and warns of a name it cannot convert, which would make
// every name outside ASCII a failure in the "C" locale the program runs in:
// while an archive is read, this thread alone takes UTF-8.
using Utf8Names = platform::ThreadUtf8Characters;

ArchiveContents ReadInput(const ArchiveInput& input) {
  const Utf8Names names;
  ArchiveContents out;
  OpenedArchive opened = OpenArchive(input);
  out.isArchive = opened.isArchive;
  if (!opened.source) {
    out.failure = opened.failure;
    return out;
  }
  Reader reader(out);
  std::vector<ArchivedBoard> boards;
  const std::string error = reader.ReadLevel(*opened.source, {}, 1, boards);
  if (reader.Stopped() || !error.empty()) {
    out.failure = reader.Stopped() ? reader.StopReason() : error;
    return out;
  }
  std::sort(boards.begin(), boards.end(),
            [](const ArchivedBoard& x, const ArchivedBoard& y) { return x.inside < y.inside; });
  out.boards = std::move(boards);
  return out;
}

}  // namespace

ArchiveContents ReadArchiveFile(int fd) { return ReadInput({fd, {}}); }

ArchiveContents ReadArchiveBytes(std::span<const std::uint8_t> bytes) { return ReadInput({-1, bytes}); }

std::string InsideText(const std::vector<std::string>& inside) {
  std::string text;
  for (std::size_t i = 0; i < inside.size(); ++i) {
    if (i > 0) text += ':';
    text += inside[i].empty() && i + 1 == inside.size() ? "." : inside[i];
  }
  return text;
}

}  // namespace qbbs
