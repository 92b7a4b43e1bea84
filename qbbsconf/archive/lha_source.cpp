#include "qbbsconf/archive/lha_source.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include <lhasa.h>

#include "common/platform.h"
#include "qbbsconf/archive/lha_header.h"
#include "qbbsconf/archive/methods/little_endian.h"

namespace qbbs {
namespace {

// The archive's bytes by offset, through the platform layer for a file.
class ArchiveBytes {
 public:
  ArchiveBytes(const ArchiveInput& input, std::uint64_t size) : input_(input), size_(size) {}

  std::uint64_t Size() const { return size_; }

  // Up to out.size() bytes at `offset`, fewer only at the end; a file that
  // gives fewer before the size it had when opened is a failure, told by
  // Problem().
  std::size_t At(std::uint64_t offset, std::span<std::uint8_t> out) {
    if (offset >= size_) return 0;
    out = out.first(static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), size_ - offset)));
    if (input_.fd < 0) {
      std::copy_n(input_.bytes.begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
      return out.size();
    }
    const std::size_t got = platform::ReadAt(input_.fd, offset, out);
    if (got < out.size() && problem_.empty()) {
      problem_ = "the file ends or cannot be read at byte " + std::to_string(offset + got) + " of the " +
                 std::to_string(size_) + " it had when opened";
    }
    return got;
  }

  const std::string& Problem() const { return problem_; }

 private:
  ArchiveInput input_;
  std::uint64_t size_;
  std::string problem_;
};

// A place in the archive that reads move on, up to `end`.
struct Cursor {
  ArchiveBytes* bytes = nullptr;
  std::uint64_t position = 0;
  std::uint64_t end = 0;

  int Read(void* buffer, std::size_t length) {
    const std::uint64_t left = end > position ? end - position : 0;
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>({length, left, INT_MAX}));
    const std::size_t got = bytes->At(position, {static_cast<std::uint8_t*>(buffer), wanted});
    position += got;
    return got < wanted && !bytes->Problem().empty() ? -1 : static_cast<int>(got);
  }
};

// liblhasa's view of the archive: headers are read, and the packed bytes of
// the members passed over, at the cursor of the whole archive.
int StreamRead(void* handle, void* buffer, std::size_t length) {
  return static_cast<Cursor*>(handle)->Read(buffer, length);
}

int StreamSkip(void* handle, std::size_t length) {
  Cursor& cursor = *static_cast<Cursor*>(handle);
  if (length > cursor.end - cursor.position) {
    cursor.position = cursor.end;
    return 0;
  }
  cursor.position += length;
  return 1;
}

const LHAInputStreamType StreamType = {StreamRead, StreamSkip, nullptr};

// A member's packed bytes, as its decoder asks for them.
std::size_t PackedRead(void* buffer, std::size_t length, void* handle) {
  const int got = static_cast<Cursor*>(handle)->Read(buffer, length);
  return got < 0 ? 0 : static_cast<std::size_t>(got);
}

bool HasLowercase(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

bool HasUppercase(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// The member's path as stored, '/' between folders. liblhasa gives the
// names of DOS archives in lower case where they hold no lower-case letter
// at all; a board's file names keep their case, as the archive's header
// has them, so such a name is put back in capitals. A name that was in
// lower case already is then found as it is among the header's bytes.
std::string StoredPath(const LHAFileHeader& header) {
  std::string path = header.path ? header.path : "";
  const std::string name = header.filename ? header.filename : "";
  path += name;
  const bool dosSystem = header.os_type == LHA_OS_TYPE_UNKNOWN || header.os_type == LHA_OS_TYPE_MSDOS ||
                         header.os_type == LHA_OS_TYPE_ATARI || header.os_type == LHA_OS_TYPE_OS2;
  if (!dosSystem || HasUppercase(path) || !HasLowercase(path)) return path;
  std::string_view last = name;
  if (last.empty()) {
    std::string_view folder = path;
    while (folder.ends_with('/')) folder.remove_suffix(1);
    last = folder.substr(folder.rfind('/') + 1);
  }
  const std::string_view raw(reinterpret_cast<const char*>(header.raw_data), header.raw_data_len);
  if (!last.empty() && raw.find(last) != std::string_view::npos) return path;
  for (char& c : path) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return path;
}

// What is wrong with the names of a level 1 to 3 header's extended
// headers; empty when they name the member once. Their types are covered by
// no checksum but the header's CRC-16, itself an extended header: a damaged
// type byte turns that CRC into a name of two bytes that liblhasa takes,
// beside or in place of the true one.
std::string NamingDamage(const LHAFileHeader& header) {
  if (header.header_level == 0 || header.header_level > 3) return {};
  const std::span<const std::uint8_t> raw(header.raw_data, header.raw_data_len);
  const std::size_t field = header.header_level == 3 ? 4 : 2;
  std::size_t at = header.header_level == 1 ? raw[0] : header.header_level == 2 ? 24 : 28;
  int names = 0, folders = 0;
  std::span<const std::uint8_t> name;
  while (at + field <= raw.size()) {
    std::size_t size = 0;
    for (std::size_t i = field; i-- > 0;) size = size << 8 | raw[at + i];
    if (size == 0 || size < field + 1 || at + size + field > raw.size()) break;
    const std::uint8_t type = raw[at + field];
    if (type == 0x01) {
      ++names;
      name = raw.subspan(at + field + 1, size - field - 1);
    }
    if (type == 0x02) ++folders;
    at += size;
  }
  if (names > 1 || folders > 1) return "its extended headers name the member more than once";
  const bool folder = std::strncmp(header.compress_method, LHA_COMPRESS_TYPE_DIR, 5) == 0 && !header.symlink_target;
  if (folder && !name.empty()) return "it is a folder's, and names a file as well";
  if (header.header_level == 1 && names == 1 && raw[21] > 0) {
    const std::span<const std::uint8_t> baseName = raw.subspan(22, raw[21]);
    if (!std::equal(name.begin(), name.end(), baseName.begin(), baseName.end())) {
      return "the name in its extended headers is not the one before them";
    }
  }
  return {};
}

class LhaSource final : public MemberSource {
 public:
  // `start`: where the first header lies, past a self-extracting
  // program's code, which liblhasa looks past itself.
  LhaSource(const ArchiveInput& input, std::uint64_t size, std::uint64_t start) : bytes_(input, size), start_(start) {
    stream_.bytes = &bytes_;
    stream_.end = size;
    packed_.bytes = &bytes_;
  }

  ~LhaSource() override {
    CloseDecoder();
    if (reader_) lha_reader_free(reader_);
    if (input_) lha_input_stream_free(input_);
  }

  LhaSource(const LhaSource&) = delete;
  LhaSource& operator=(const LhaSource&) = delete;

  bool Start(std::string& failure) {
    input_ = lha_input_stream_new(&StreamType, &stream_);
    if (input_) reader_ = lha_reader_new(input_);
    if (!reader_) failure = "no memory to read the LHA archive";
    return reader_ != nullptr;
  }

  Step Next(MemberHeader& header, std::string& error) override {
    if (!failure_.empty()) return Fail(error);
    CloseDecoder();
    // Each header follows the packed bytes of the member before it.
    const std::uint64_t headerStart = current_ ? packed_.end : start_;
    current_ = lha_reader_next_file(reader_);
    if (!bytes_.Problem().empty()) return Fail(error, bytes_.Problem());
    if (!current_) {
      const std::string after = path_.empty() ? "" : ", after " + path_;
      if (headerStart >= bytes_.Size()) {
        return Fail(error, "the archive ends at byte " + std::to_string(headerStart) +
                               " without the zero byte that ends an LHA archive" + after);
      }
      if (EndsAt(headerStart)) return Step::End;
      return Fail(error, "a damaged LHA header at byte " + std::to_string(headerStart) + after);
    }
    if (const std::string damage = NamingDamage(*current_); !damage.empty()) {
      return Fail(error, "a damaged LHA header at byte " + std::to_string(headerStart) + ": " + damage);
    }
    path_ = StoredPath(*current_);
    const std::uint64_t dataStart = stream_.position;
    packed_.position = dataStart;
    packed_.end = dataStart + current_->compressed_length;
    if (packed_.end > bytes_.Size()) {
      return Fail(error, path_ + ": the archive ends " + std::to_string(bytes_.Size() - dataStart) +
                             " bytes into its " + std::to_string(current_->compressed_length) + " packed bytes");
    }
    decoded_ = 0;
    checked_ = false;
    decoderType_ = nullptr;
    header = MemberHeader{};
    header.path = path_;
    const std::string method(current_->compress_method, strnlen(current_->compress_method, 5));
    if (method == LHA_COMPRESS_TYPE_DIR) {
      header.kind = current_->symlink_target ? MemberKind::SymbolicLink : MemberKind::Other;
      if (current_->symlink_target) header.target = current_->symlink_target;
      return Step::Member;
    }
    header.size = current_->length;
    decoderType_ = lha_decoder_for_name(current_->compress_method);
    if (!decoderType_) header.notRead = "compressed with " + method + ", not read";
    return Step::Member;
  }

  std::ptrdiff_t Read(std::span<std::uint8_t> room, std::string& error) override {
    if (!failure_.empty()) return ReadFailure(error);
    if (!current_ || !decoderType_) return ReadFailure(error, path_ + ": not read");
    if (!decoder_ && !checked_) {
      decoder_ = lha_decoder_new(decoderType_, PackedRead, &packed_, current_->length);
      if (!decoder_) return ReadFailure(error, path_ + ": liblhasa cannot start its decoder");
    }
    std::size_t got = 0;
    if (decoded_ < current_->length && !room.empty()) {
      got = lha_decoder_read(decoder_, room.data(), room.size());
      decoded_ += got;
      if (!bytes_.Problem().empty()) return ReadFailure(error, bytes_.Problem());
      if (got == 0) {
        return ReadFailure(error, path_ + ": its packed bytes end after " + std::to_string(decoded_) + " of its " +
                                      std::to_string(current_->length) + " bytes");
      }
    }
    if (decoded_ == current_->length && !checked_) {
      checked_ = true;
      const std::uint16_t crc = lha_decoder_get_crc(decoder_);
      CloseDecoder();
      if (crc != current_->crc) return ReadFailure(error, path_ + ": its bytes do not match the CRC-16 of its header");
    }
    return static_cast<std::ptrdiff_t>(got);
  }

  // liblhasa passes over the packed bytes left at the next header.
  bool Skip(std::string& error) override {
    if (!failure_.empty()) {
      Fail(error);
      return false;
    }
    CloseDecoder();
    return true;
  }

  bool SkipDecodes() const override { return false; }

  // Nothing of an LHA archive follows its last member but the zero byte that
  // ends it, and what no header claims after that is not read.
  std::string Finish(const std::function<bool(std::size_t)>&) override { return failure_; }

 private:
  Step Fail(std::string& error, std::string why = {}) {
    if (failure_.empty()) failure_ = std::move(why);
    error = failure_;
    return Step::Failed;
  }

  std::ptrdiff_t ReadFailure(std::string& error, std::string why = {}) {
    Fail(error, std::move(why));
    return -1;
  }

  void CloseDecoder() {
    if (decoder_) lha_decoder_free(decoder_);
    decoder_ = nullptr;
  }

  // Whether liblhasa found no header at `at`, within the archive, because
  // the zero byte that ends an LHA archive is there. One before what reads
  // as a header's method is a header whose first byte is damaged.
  bool EndsAt(std::uint64_t at) {
    std::uint8_t head[7] = {};
    const std::size_t got = bytes_.At(at, head);
    if (!bytes_.Problem().empty()) return false;
    return got > 0 && head[0] == 0 && !(got == sizeof head && IsLhaMethodName(std::span(head).subspan(2)));
  }

  ArchiveBytes bytes_;
  Cursor stream_;  // where liblhasa reads headers
  Cursor packed_;  // the current member's packed bytes
  std::uint64_t start_ = 0;
  LHAInputStream* input_ = nullptr;
  LHAReader* reader_ = nullptr;
  LHAFileHeader* current_ = nullptr;  // liblhasa's, valid until the next header
  LHADecoderType* decoderType_ = nullptr;
  LHADecoder* decoder_ = nullptr;
  std::size_t decoded_ = 0;
  bool checked_ = false;
  std::string path_;     // of the current member
  std::string failure_;  // once set, every call fails with it
};

}  // namespace

std::unique_ptr<MemberSource> OpenLhaSource(const ArchiveInput& input, std::string& failure) {
  std::uint64_t size = input.bytes.size();
  if (input.fd >= 0) {
    const platform::Result<std::uint64_t> fileSize = platform::SizeOf(input.fd);
    if (!fileSize) {
      failure = "cannot tell the size of the file: " + platform::ErrorText(fileSize.Error());
      return nullptr;
    }
    size = *fileSize;
  }
  // liblhasa would look past a first header it does not take for the next
  // one, as it does past a self-extractor's program.
  ArchiveBytes bytes(input, size);
  std::vector<std::uint8_t> head(HeadSize);
  head.resize(bytes.At(0, head));
  if (!bytes.Problem().empty()) {
    failure = bytes.Problem();
    return nullptr;
  }
  std::optional<std::size_t> start = HasLhaSignature(head) ? 0 : LhaAfterProgram(head);
  if (!start) {
    failure = "no LHA header at its start";
    return nullptr;
  }
  const std::span<const std::uint8_t> first = std::span(head).subspan(*start);
  if (const std::string problem = LhaFirstHeaderProblem(first.first(std::min(first.size(), LhaMaxLevel1HeaderSize)));
      !problem.empty()) {
    failure = "a damaged LHA header at byte " + std::to_string(*start) + ": " + problem;
    return nullptr;
  }
  auto source = std::make_unique<LhaSource>(input, size, *start);
  if (!source->Start(failure)) return nullptr;
  return source;
}

}  // namespace qbbs
