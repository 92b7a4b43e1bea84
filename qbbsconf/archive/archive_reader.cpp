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
#ifdef QBBS_LIBARCHIVE
#include "qbbsconf/archive/libarchive_source.h"
#endif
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
// could be counted. Windows, whose build has only qbbsconf's own decoders
// and zlib, each with tables of a fixed size, counts the memory the
// process has committed for its own use, its heaps among it: more than
// the heap, so a limit met there is met no later than the heap's would be.
std::size_t HeapInUse() {
#ifdef QBBS_HEAP_FROM_SANITIZER
  return __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__)
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#elif defined(_WIN32)
  return platform::PrivateMemoryInUse();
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
  const std::optional<std::uint64_t> image = DosProgramImageSize(look);
  return image && (!size || *size > *image);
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

// Why the reading of an archive stopped: damage in it, which the archive
// around it names and reads on past, or a limit of the outermost archive
// met, which ends the reading of every archive around it. None when it
// goes on.
class Stop {
 public:
  static Stop Damage(std::string reason) { return {std::move(reason), false}; }
  static Stop Limit(std::string reason) { return {std::move(reason), true}; }
  Stop() = default;

  explicit operator bool() const { return !reason_.empty(); }
  bool IsLimit() const { return limit_; }
  const std::string& Reason() const { return reason_; }

 private:
  Stop(std::string reason, bool limit) : reason_(std::move(reason)), limit_(limit) {}

  std::string reason_;
  bool limit_ = false;
};

// The archive being read: where it is, and what its members have given
// so far.
struct Level {
  const std::vector<std::string>& prefix;
  std::size_t depth;
  std::map<std::string, FolderFiles> folders{};
  std::vector<LinkedFile> links{};
  std::vector<ArchivedBoard> nested{};  // the boards of the archives inside it
};

// One member of it, placed.
struct Placed {
  const MemberHeader& header;
  std::vector<std::string> where;  // as MemberProblem::inside
  std::string folder;
  std::string name;
};

class Reader {
 public:
  explicit Reader(ArchiveContents& out) : out_(out) {}

  // Reads the archive that `source` gives at nesting `depth`, with
  // `prefix` naming it; its boards go to `boards`, and none when it stops.
  Stop ReadLevel(MemberSource& source, const std::vector<std::string>& prefix, std::size_t depth,
                 std::vector<ArchivedBoard>& boards);

 private:
  enum class Got { Whole, Limit };

  // One member: by its name a board file, an archive to look at, or
  // nothing read.
  Stop TakeMember(MemberSource& source, const MemberHeader& header, Level& level);
  Stop TakeBoardFile(MemberSource& source, const Placed& member, std::size_t kind, Level& level);
  // A board file that is a hard link: it gives its bytes, or takes those of
  // the file it links to.
  void TakeHardLink(const Placed& member, std::size_t kind, std::vector<std::uint8_t> bytes, Level& level);
  // A member by no board file's name, read where it is an archive.
  Stop LookAtMember(MemberSource& source, const Placed& member, Level& level);
  // The member's first bytes, as far as they tell whether it is one.
  Stop Look(MemberSource& source, const MemberHeader& header, std::vector<std::uint8_t>& held, Got& got);
  // The rest of a member looked at, where it is to be read to its end:
  // false in `whole` when it is not to be, or is larger than an archive
  // inside one may be.
  Stop ReadOn(MemberSource& source, const Placed& member, bool bids, std::vector<std::uint8_t>& held, bool& whole);
  // The archive in `held`, read as the level below.
  Stop ReadNested(const Placed& member, std::span<const std::uint8_t> held, Level& level);
  // Once every member is in: the stream's end checked, then the boards.
  Stop FinishStream(MemberSource& source, std::uint64_t countedBefore);
  void GiveBoards(Level& level, std::vector<ArchivedBoard>& boards);

  // Appends up to `limit` further bytes of the current member to `into`,
  // `counted` among those decoded; `got` tells whether the member ended.
  Stop ReadData(MemberSource& source, std::vector<std::uint8_t>& into, std::size_t limit, Got& got,
                bool counted = true);
  // Leaves the rest of the current member. Where the source would have to
  // decode it to get past it anyway, it is read here, so that its bytes
  // count.
  Stop SkipRest(MemberSource& source);
  Stop SkipRestAfter(MemberSource& source, Got got) { return got == Got::Limit ? SkipRest(source) : Stop{}; }
  Stop Count(std::size_t bytes);
  Stop HeapAllowed() const;
  void Problem(std::vector<std::string> inside, std::string reason, std::vector<std::string> board = {}) {
    out_.problems.push_back({std::move(inside), std::move(reason), std::move(board)});
  }
  // A board file's problem, which leaves its folder's board out.
  void LeaveOut(const Placed& member, std::string reason, Level& level);
  // The board files that links name, resolved once every member is in.
  void ResolveLinks(std::vector<LinkedFile>& links, std::map<std::string, FolderFiles>& folders,
                    const std::vector<std::string>& prefix);

  ArchiveContents& out_;
  std::uint64_t inflated_ = 0;
  std::uint64_t copied_ = 0;  // read only to look at members' ends, not counted in inflated_
  std::vector<std::uint8_t> scratch_;
  std::unique_ptr<std::uint8_t[]> chunk_ = std::make_unique_for_overwrite<std::uint8_t[]>(ChunkSize);
};

Stop Reader::HeapAllowed() const {
  if (HeapInUse() <= MaxDecoderHeap) return {};
  return Stop::Limit("its decoder needs more than " + std::to_string(MaxDecoderHeap >> 20) + " MiB of memory");
}

Stop Reader::Count(std::size_t bytes) {
  inflated_ += bytes;
  if (inflated_ > MaxInflatedBytes) {
    return Stop::Limit("more than " + std::to_string(MaxInflatedBytes >> 20) +
                       " MiB inflated, the limit for one archive");
  }
  return HeapAllowed();
}

Stop Reader::ReadData(MemberSource& source, std::vector<std::uint8_t>& into, std::size_t limit, Got& got,
                      bool counted) {
  const std::size_t target = into.size() + limit;
  while (into.size() < target) {
    // Through a chunk of its own, so that only the bytes read are added:
    // most members are far shorter than a chunk.
    const std::size_t want = std::min(ChunkSize, target - into.size());
    std::string error;
    const std::ptrdiff_t given = source.Read({chunk_.get(), want}, error);
    if (given < 0) return Stop::Damage(std::move(error));
    into.insert(into.end(), chunk_.get(), chunk_.get() + given);
    if (Stop stop = counted ? Count(static_cast<std::size_t>(given)) : HeapAllowed()) return stop;
    if (given == 0) {
      got = Got::Whole;
      return {};
    }
  }
  got = Got::Limit;
  return {};
}

Stop Reader::SkipRest(MemberSource& source) {
  if (!source.SkipDecodes()) {
    std::string error;
    return source.Skip(error) ? Stop{} : Stop::Damage(std::move(error));
  }
  for (Got got = Got::Limit; got == Got::Limit;) {
    scratch_.clear();
    if (Stop stop = ReadData(source, scratch_, ChunkSize, got)) return stop;
  }
  return {};
}

void Reader::LeaveOut(const Placed& member, std::string reason, Level& level) {
  std::vector<std::string> board = level.prefix;
  board.push_back(member.folder);
  Problem(member.where, std::move(reason), std::move(board));
  level.folders[member.folder].failed = true;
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
    std::vector<std::string> board = prefix;
    board.push_back(link.folder);
    Problem(link.where, std::move(reason), std::move(board));
    into.failed = true;
  }
}

Stop Reader::ReadLevel(MemberSource& source, const std::vector<std::string>& prefix, std::size_t depth,
                       std::vector<ArchivedBoard>& boards) {
  ++out_.archivesRead;
  const std::uint64_t countedBefore = inflated_;
  Level level{prefix, depth};
  for (;;) {
    MemberHeader header;
    std::string error;
    const MemberSource::Step step = source.Next(header, error);
    if (step == MemberSource::Step::End) break;
    if (Stop stop = HeapAllowed()) return stop;
    if (step == MemberSource::Step::Failed) return Stop::Damage(std::move(error));
    if (Stop stop = TakeMember(source, header, level)) return stop;
  }
  if (Stop stop = FinishStream(source, countedBefore)) return stop;
  GiveBoards(level, boards);
  return {};
}

Stop Reader::TakeMember(MemberSource& source, const MemberHeader& header, Level& level) {
  if (header.path.empty()) return {};
  std::vector<std::string> where = level.prefix;
  where.push_back(header.path);
  const std::optional<MemberPlace> split = PlaceOfMember(header.path);
  if (!split) {
    // Unpacking tools do not agree where such a name goes: a board file
    // by it is named, and what it is of any other member does not count.
    if (BoardKindOf(LastName(header.path))) Problem(where, std::string(DotDotMemberText));
    return SkipRest(source);
  }
  const Placed member{header, std::move(where), split->folder, split->name};
  const std::optional<std::size_t> kind = BoardKindOf(member.name);
  // Each folder on the way by a board file's name is an entry of the
  // folder above that is no file, as unpacking makes it.
  NoteFolders(member.folder, level.folders);
  // Folders and devices are only names: nothing is made. By a board
  // file's name they stand where that file would.
  if (header.kind == MemberKind::Other) {
    if (kind) level.folders[member.folder].notFiles.emplace(member.name, EntryKind::Other);
    return {};
  }
  if (kind) return TakeBoardFile(source, member, *kind, level);
  // A link is followed only where it stands for a board file; unpacked,
  // any other is a name that nothing here reads.
  if (header.kind != MemberKind::Regular) return {};
  return LookAtMember(source, member, level);
}

Stop Reader::TakeBoardFile(MemberSource& source, const Placed& member, std::size_t kind, Level& level) {
  const MemberHeader& header = member.header;
  if (header.kind == MemberKind::SymbolicLink) {
    level.links.push_back({member.where, member.folder, kind, member.name, header.path, header.kind, header.target,
                           LinkTarget(member.folder, header.target)});
    return {};
  }
  if (header.encrypted) {
    LeaveOut(member, "encrypted, not read", level);
    return {};
  }
  if (!header.notRead.empty()) {
    LeaveOut(member, header.notRead, level);
    return SkipRest(source);
  }
  // A size the archive declares is believed only when it says too much.
  if (header.size && *header.size > MaxBoardFileSize) {
    LeaveOut(member, SizeLimitText(), level);
    return SkipRest(source);
  }
  std::vector<std::uint8_t> bytes;
  Got got = Got::Whole;
  if (Stop stop = ReadData(source, bytes, MaxBoardFileSize + 1, got)) return stop;
  if (got == Got::Limit) {
    LeaveOut(member, SizeLimitText(), level);
    return SkipRest(source);
  }
  if (header.kind == MemberKind::HardLink) {
    TakeHardLink(member, kind, std::move(bytes), level);
    return {};
  }
  Keep(level.folders[member.folder].byName[kind], member.name, {header.path, std::move(bytes), header.order});
  return {};
}

void Reader::TakeHardLink(const Placed& member, std::size_t kind, std::vector<std::uint8_t> bytes, Level& level) {
  const MemberHeader& header = member.header;
  auto& byName = level.folders[member.folder].byName[kind];
  const std::optional<std::string> place = LinkTarget("", header.target);
  // One without bytes takes those of the file it links to: at once where
  // it links the file as it stands, else once every member is in.
  if (bytes.empty()) {
    const FolderFiles::Member* linked = header.linksEarlier && place ? BoardFileAt(level.folders, *place) : nullptr;
    if (linked) {
      byName[member.name] = {header.path, linked->bytes};
    } else {
      level.links.push_back({member.where, member.folder, kind, member.name, header.path, header.kind, header.target,
                             place, header.linksEarlier});
    }
    return;
  }
  // One that carries bytes (cpio keeps a file's bytes with the last of its
  // names) gives them to the file it links to as well, as unpacking writes
  // them into the one file.
  const std::optional<MemberPlace> target = place ? PlaceOfMember(*place) : std::nullopt;
  if (const std::optional<std::size_t> targetKind = target ? BoardKindOf(target->name) : std::nullopt) {
    auto& targets = level.folders[target->folder].byName[*targetKind];
    if (const auto old = targets.find(target->name); old != targets.end()) old->second.bytes = bytes;
  }
  Keep(byName, member.name, {header.path, std::move(bytes), header.order});
}

Stop Reader::Look(MemberSource& source, const MemberHeader& header, std::vector<std::uint8_t>& held, Got& got) {
  // Looking is not decoding where the source copies its members' bytes.
  const bool decodes = !source.ReadCopies();
  if (Stop stop = ReadData(source, held, FirstLookSize, got, decodes)) return stop;
  if (got == Got::Limit && MayBidFurtherIn(held, header)) {
    return ReadData(source, held, HeadSize - held.size(), got, decodes);
  }
  return {};
}

Stop Reader::LookAtMember(MemberSource& source, const Placed& member, Level& level) {
  const MemberHeader& header = member.header;
  if (header.encrypted) {
    Problem(member.where, "encrypted, not read");
    return {};
  }
  // What cannot be read of a member that is no board file is passed
  // over: nothing tells whether it holds one.
  if (!header.notRead.empty()) return SkipRest(source);
  std::vector<std::uint8_t> held;
  Got got = Got::Whole;
  if (Stop stop = Look(source, header, held, got)) return stop;
  if (held.empty()) return {};
  const bool bids = LooksLikeArchive(held);
  if (bids && level.depth >= MaxArchiveNesting) {
    Problem(member.where, "an archive nested more than " + std::to_string(MaxArchiveNesting) + " deep, not read");
    return SkipRestAfter(source, got);
  }
  // A size the archive declares is believed when it says too much, as
  // for a board file.
  if (bids && header.size && *header.size > MaxNestedArchiveSize) {
    Problem(member.where, NestedSizeLimitText());
    return SkipRestAfter(source, got);
  }
  if (got == Got::Limit) {
    bool whole = false;
    if (Stop stop = ReadOn(source, member, bids, held, whole)) return stop;
    if (!whole) return SkipRest(source);
  }
  return ReadNested(member, held, level);
}

Stop Reader::ReadOn(MemberSource& source, const Placed& member, bool bids, std::vector<std::uint8_t>& held,
                    bool& whole) {
  // A member is read to its end, as far as an archive inside one is,
  // where its first bytes bid as an archive, or where reading costs no
  // more than passing over: its last bytes tell a part of a split
  // archive. Bytes only copied from the archive count apart, up to as
  // many again as may be decoded (a sparse member is no copy); one that
  // declares more than an inner archive may hold is not copied at all.
  const bool copies = !bids && !source.SkipDecodes() && source.ReadCopies() && copied_ < MaxInflatedBytes &&
                      member.header.size.value_or(0) <= MaxNestedArchiveSize;
  if (!bids && !source.SkipDecodes() && !copies) return {};
  Got got = Got::Whole;
  if (Stop stop = ReadData(source, held, MaxNestedArchiveSize + 1 - held.size(), got, !copies)) return stop;
  if (copies) copied_ += held.size();
  if (got == Got::Limit) {
    if (bids) Problem(member.where, NestedSizeLimitText());
    held = {};
    return {};
  }
  whole = true;
  return {};
}

Stop Reader::ReadNested(const Placed& member, std::span<const std::uint8_t> held, Level& level) {
  const MemberBid bid =
      BidFor({held.first(std::min(HeadSize, held.size())), held.last(std::min(TailBytes, held.size())), held.size()});
  if (!bid.isArchive) return {};
  if (!bid.failure.empty()) {
    Problem(member.where, bid.failure);
    return {};
  }
  OpenedArchive inner = OpenArchive({-1, held});
#ifdef QBBS_LIBARCHIVE
  // A file compressed whole that holds no archive is some other file.
  if (!inner.source && !inner.isArchive && StartsAsCheckedStream(held)) return {};
#endif
  if (!inner.source) {
    Problem(member.where, inner.failure.empty() ? "cannot be read" : inner.failure);
    return {};
  }
  std::vector<ArchivedBoard> innerBoards;
  const Stop stop = ReadLevel(*inner.source, member.where, level.depth + 1, innerBoards);
  if (stop.IsLimit()) return stop;
  if (stop) {
    Problem(member.where, "cannot be read: " + stop.Reason());
  } else {
    std::move(innerBoards.begin(), innerBoards.end(), std::back_inserter(level.nested));
  }
  return {};
}

Stop Reader::FinishStream(MemberSource& source, std::uint64_t countedBefore) {
  // Read again, the stream counts only the bytes it gives beyond those that
  // were counted as this archive was read.
  std::uint64_t counted = inflated_ - countedBefore;
  Stop limit;
  const std::string streamError = source.Finish([&](std::size_t bytes) {
    const std::uint64_t already = std::min<std::uint64_t>(counted, bytes);
    counted -= already;
    limit = already == bytes ? HeapAllowed() : Count(static_cast<std::size_t>(bytes - already));
    return !limit;
  });
  if (limit) return limit;
  return streamError.empty() ? Stop{} : Stop::Damage(streamError);
}

void Reader::GiveBoards(Level& level, std::vector<ArchivedBoard>& boards) {
  ResolveLinks(level.links, level.folders, level.prefix);
  for (auto& [folder, files] : level.folders) {
    std::vector<FolderEntry> entries;
    for (const auto& byName : files.byName) {
      for (const auto& each : byName) entries.push_back({each.first, EntryKind::Regular});
    }
    for (const auto& [name, kind] : files.notFiles) entries.push_back({name, kind});
    const BoardFileChoice choice = ChooseBoardFiles(entries);
    ArchivedBoard board;
    board.inside = level.prefix;
    board.inside.push_back(folder);
    for (const FolderEntry& entry : choice.notFiles) {
      std::vector<std::string> where = level.prefix;
      where.push_back(PlaceOf(folder, entry.name));
      Problem(std::move(where), NotAFileText(entry.kind), board.inside);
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
  std::move(level.nested.begin(), level.nested.end(), std::back_inserter(boards));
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
  if (const Stop stop = reader.ReadLevel(*opened.source, {}, 1, boards)) {
    out.failure = stop.Reason();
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
