#include "qbbsconf/archive/zip_members.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <vector>
#include <zlib.h>

#ifdef QBBS_BZIP2
#include <bzlib.h>
#endif
#ifdef QBBS_LZMA
#include <lzma.h>
#endif

#include "qbbsconf/archive/methods/explode.h"
#include "qbbsconf/archive/methods/inflate64.h"
#include "qbbsconf/archive/methods/little_endian.h"
#include "qbbsconf/archive/methods/unshrink.h"
#include "qbbsconf/archive/zip_format.h"

namespace qbbs {
namespace {

constexpr std::uint16_t Shrink = 1, Implode = 6;
constexpr std::size_t PackedChunk = 64 * 1024;
// What of a member's packed bytes is read into memory for a decoder of
// whole members: more than any of the three methods packs
// MaxOwnMethodMember bytes into (shrink's 13-bit codes and implode's 16-bit
// literal codes with a flag bit stay under three bytes a byte).
constexpr std::uint64_t MaxPackedBytes = 3 * std::uint64_t{MaxOwnMethodMember} + 4096;

std::uint32_t Crc32Of(std::uint32_t crc, std::span<const std::uint8_t> bytes) {
  uLong sum = crc;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t piece = std::min<std::size_t>(bytes.size() - at, std::numeric_limits<uInt>::max());
    sum = crc32(sum, bytes.data() + at, static_cast<uInt>(piece));
    at += piece;
  }
  return static_cast<std::uint32_t>(sum);
}

}  // namespace

// The member's packed bytes, read a chunk at a time.
class ZipMemberBytes::Packed {
 public:
  Packed(InputReader& input, std::uint64_t at, std::uint64_t size) : input_(input), at_(at), left_(size) {}

  // The bytes not yet taken, read on when none are; empty at their end or
  // when they cannot be read (`problem` then set).
  std::span<const std::uint8_t> Available(std::string& problem) {
    if (taken_ < chunk_.size()) return std::span(chunk_).subspan(taken_);
    chunk_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(left_, PackedChunk)));
    taken_ = 0;
    if (!input_.Read(at_, chunk_)) {
      problem = "its packed bytes cannot be read at byte " + std::to_string(at_);
      chunk_.clear();
      return {};
    }
    at_ += chunk_.size();
    left_ -= chunk_.size();
    return chunk_;
  }
  void Take(std::size_t count) { taken_ += count; }
  bool AtEnd() const { return taken_ == chunk_.size() && left_ == 0; }
  std::uint64_t Left() const { return left_ + (chunk_.size() - taken_); }

 private:
  InputReader& input_;
  std::uint64_t at_;
  std::uint64_t left_;
  std::vector<std::uint8_t> chunk_;
  std::size_t taken_ = 0;
};

// A method's decoder: fills `out` from the packed bytes. Gives how many
// bytes it made, 0 only once its stream has ended, or with `problem` set
// Damaged for a stream that does not decode, Unreadable for packed bytes
// that cannot be had.
class ZipMemberBytes::Decoder {
 public:
  static constexpr std::ptrdiff_t Damaged = -1, Unreadable = -2;
  virtual ~Decoder() = default;
  virtual std::ptrdiff_t Decode(Packed& packed, std::span<std::uint8_t> out, std::string& problem) = 0;
};

namespace {

using Decoder = ZipMemberBytes::Decoder;
using Packed = ZipMemberBytes::Packed;

const char* const EndsEarly = "the packed bytes end before the stream does";

class CopyDecoder final : public Decoder {
 public:
  std::ptrdiff_t Decode(Packed& packed, std::span<std::uint8_t> out, std::string& problem) override {
    if (packed.AtEnd()) return 0;
    const std::span<const std::uint8_t> in = packed.Available(problem);
    if (in.empty()) return Unreadable;
    const std::size_t count = std::min(in.size(), out.size());
    if (count > 0) std::memcpy(out.data(), in.data(), count);
    packed.Take(count);
    return static_cast<std::ptrdiff_t>(count);
  }
};

// shrink, implode and Deflate64: the member decoded whole at its first
// read, then given a piece at a time.
class WholeDecoder final : public Decoder {
 public:
  explicit WholeDecoder(const ZipEntry& entry) : entry_(entry) {}

  std::ptrdiff_t Decode(Packed& packed, std::span<std::uint8_t> out, std::string& problem) override {
    if (!decoded_) {
      if (const std::ptrdiff_t failed = DecodeWhole(packed, problem); failed < 0) return failed;
    }
    const std::size_t count = std::min(out.size(), bytes_.size() - given_);
    // An empty member has no bytes to copy from.
    if (count > 0) std::memcpy(out.data(), bytes_.data() + given_, count);
    given_ += count;
    return static_cast<std::ptrdiff_t>(count);
  }

 private:
  std::ptrdiff_t DecodeWhole(Packed& packed, std::string& problem) {
    if (packed.Left() > MaxPackedBytes) {
      problem = std::to_string(packed.Left()) + " packed bytes, more than " + ZipMethodName(entry_.method) + " packs " +
                std::to_string(entry_.size) + " bytes into";
      return Unreadable;
    }
    std::vector<std::uint8_t> in;
    while (!packed.AtEnd()) {
      const std::span<const std::uint8_t> chunk = packed.Available(problem);
      if (chunk.empty()) return Unreadable;
      in.insert(in.end(), chunk.begin(), chunk.end());
      packed.Take(chunk.size());
    }
    const std::size_t size = static_cast<std::size_t>(entry_.size);
    Unpacked unpacked = entry_.method == Shrink    ? UnShrink(in, size)
                        : entry_.method == Implode ? Explode(in, size, (entry_.flags & ZipImplodeBigWindow) != 0,
                                                             (entry_.flags & ZipImplodeLiteralTree) != 0)
                                                   : Inflate64(in, size);
    if (!unpacked.Ok()) {
      problem = std::move(unpacked.problem);
      return Damaged;
    }
    bytes_ = std::move(unpacked.bytes);
    decoded_ = true;
    return 0;
  }

  const ZipEntry& entry_;
  bool decoded_ = false;
  std::vector<std::uint8_t> bytes_;
  std::size_t given_ = 0;
};

// A decoder of a library's stream: the library's own state is kept by the
// class; Step runs it once over `in` into `out`. A class whose library
// could not set its state up clears `ready_`.
class StreamDecoder : public Decoder {
 public:
  std::ptrdiff_t Decode(Packed& packed, std::span<std::uint8_t> out, std::string& problem) override {
    if (ended_) return 0;
    if (!ready_) {
      problem = "out of memory";
      return Damaged;
    }
    for (;;) {
      std::span<const std::uint8_t> in;
      if (!packed.AtEnd()) {
        in = packed.Available(problem);
        if (in.empty()) return Unreadable;
      }
      std::size_t used = 0, made = 0;
      const Outcome outcome = Step(in, out, used, made, problem);
      packed.Take(used);
      if (outcome == Outcome::Failed) return Damaged;
      if (outcome == Outcome::Ended) ended_ = true;
      if (made > 0 || ended_) return static_cast<std::ptrdiff_t>(made);
      if (used == 0) {
        // Nothing taken and nothing made: the packed bytes are used up, or
        // the decoder is stuck, which no sound stream leaves it.
        problem = in.empty() ? EndsEarly : "the stream makes no progress";
        return Damaged;
      }
    }
  }

 protected:
  enum class Outcome { Going, Ended, Failed };
  virtual Outcome Step(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, std::size_t& used,
                       std::size_t& made, std::string& problem) = 0;

  bool ready_ = true;

 private:
  bool ended_ = false;
};

template <typename Count>
Count Clamped(std::size_t size) {
  return static_cast<Count>(std::min<std::size_t>(size, std::numeric_limits<Count>::max()));
}

class InflateDecoder final : public StreamDecoder {
 public:
  InflateDecoder() { ready_ = inflateInit2(&z_, -MAX_WBITS) == Z_OK; }
  ~InflateDecoder() override {
    if (ready_) inflateEnd(&z_);
  }

 private:
  Outcome Step(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, std::size_t& used, std::size_t& made,
               std::string& problem) override {
    z_.next_in = const_cast<Bytef*>(in.data());
    z_.avail_in = Clamped<uInt>(in.size());
    z_.next_out = out.data();
    z_.avail_out = Clamped<uInt>(out.size());
    const uInt inBefore = z_.avail_in, outBefore = z_.avail_out;
    const int status = inflate(&z_, Z_NO_FLUSH);
    used = inBefore - z_.avail_in;
    made = outBefore - z_.avail_out;
    if (status == Z_STREAM_END) return Outcome::Ended;
    // Z_BUF_ERROR: no input is left, which the caller names.
    if (status == Z_OK || status == Z_BUF_ERROR) return Outcome::Going;
    problem = z_.msg ? z_.msg : "inflate error " + std::to_string(status);
    return Outcome::Failed;
  }

  z_stream z_{};
};

#ifdef QBBS_BZIP2
class Bzip2Decoder final : public StreamDecoder {
 public:
  Bzip2Decoder() { ready_ = BZ2_bzDecompressInit(&bz_, 0, 0) == BZ_OK; }
  ~Bzip2Decoder() override {
    if (ready_) BZ2_bzDecompressEnd(&bz_);
  }

 private:
  Outcome Step(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, std::size_t& used, std::size_t& made,
               std::string& problem) override {
    bz_.next_in = reinterpret_cast<char*>(const_cast<std::uint8_t*>(in.data()));
    bz_.avail_in = Clamped<unsigned>(in.size());
    bz_.next_out = reinterpret_cast<char*>(out.data());
    bz_.avail_out = Clamped<unsigned>(out.size());
    const unsigned inBefore = bz_.avail_in, outBefore = bz_.avail_out;
    const int status = BZ2_bzDecompress(&bz_);
    used = inBefore - bz_.avail_in;
    made = outBefore - bz_.avail_out;
    if (status == BZ_STREAM_END) return Outcome::Ended;
    if (status == BZ_OK) return Outcome::Going;
    problem = status == BZ_MEM_ERROR ? "out of memory" : "the bzip2 stream is damaged";
    return Outcome::Failed;
  }

  bz_stream bz_{};
};
#endif

#ifdef QBBS_LZMA
std::string LzmaProblem(lzma_ret status) {
  switch (status) {
    case LZMA_MEM_ERROR:
      return "out of memory";
    case LZMA_MEMLIMIT_ERROR:
      return "its dictionary is too large";
    case LZMA_FORMAT_ERROR:
      return "no xz stream";
    case LZMA_OPTIONS_ERROR:
      return "options that liblzma does not take";
    case LZMA_BUF_ERROR:
      return EndsEarly;
    default:
      return "the stream is damaged";
  }
}

class LzmaDecoder final : public StreamDecoder {
 public:
  // `raw`: ZIP's LZMA, whose own header of 4 bytes and the 5 bytes of
  // LZMA's properties come first, and which ends at the member's `size`
  // bytes whether or not an end marker follows them (flag bit 1 tells);
  // otherwise an xz stream.
  LzmaDecoder(bool raw, std::uint64_t size) : raw_(raw), size_(size) {
    if (!raw) started_ = lzma_stream_decoder(&z_, UINT64_MAX, 0) == LZMA_OK;
  }
  ~LzmaDecoder() override { lzma_end(&z_); }

 private:
  static constexpr std::size_t PropertiesSize = 5;  // lc, lp and pb in one byte, the dictionary size in four
  static constexpr std::size_t HeaderSize = 4 + PropertiesSize;

  // The properties of a raw stream, once its header is all in.
  bool Start(std::span<const std::uint8_t> in, std::size_t& used, std::string& problem) {
    const std::size_t take = std::min(in.size(), HeaderSize - header_.size());
    header_.insert(header_.end(), in.begin(), in.begin() + static_cast<std::ptrdiff_t>(take));
    used = take;
    if (header_.size() < HeaderSize) return true;
    if (LittleEndian(header_, 2, 2) != PropertiesSize) {
      problem = "its LZMA header gives properties of " + std::to_string(LittleEndian(header_, 2, 2)) + " bytes";
      return false;
    }
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
    lzma_ret status = lzma_properties_decode(&filters[0], nullptr, header_.data() + 4, PropertiesSize);
    if (status == LZMA_OK) status = lzma_raw_decoder(&z_, filters);
    free(filters[0].options);
    if (status != LZMA_OK) {
      problem = LzmaProblem(status);
      return false;
    }
    started_ = true;
    return true;
  }

  Outcome Step(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, std::size_t& used, std::size_t& made,
               std::string& problem) override {
    used = made = 0;
    if (raw_ && !started_) {
      if (!Start(in, used, problem)) return Outcome::Failed;
      return Outcome::Going;
    }
    if (!started_) {
      problem = "out of memory";
      return Outcome::Failed;
    }
    if (raw_ && made_ == size_) return Outcome::Ended;
    z_.next_in = in.data();
    z_.avail_in = in.size();
    z_.next_out = out.data();
    z_.avail_out = out.size();
    const lzma_ret status = lzma_code(&z_, LZMA_RUN);
    used = in.size() - z_.avail_in;
    made = out.size() - z_.avail_out;
    made_ += made;
    if (status == LZMA_STREAM_END) return Outcome::Ended;
    if (status == LZMA_OK) return Outcome::Going;
    problem = LzmaProblem(status);
    return Outcome::Failed;
  }

  bool raw_;
  std::uint64_t size_;
  std::uint64_t made_ = 0;
  bool started_ = false;
  std::vector<std::uint8_t> header_;
  lzma_stream z_ = LZMA_STREAM_INIT;
};
#endif

std::unique_ptr<Decoder> DecoderFor(const ZipEntry& entry) {
  switch (ZipDecoderOf(entry.method)) {
    case ZipDecoder::Copy:
      return std::make_unique<CopyDecoder>();
    case ZipDecoder::Own:
      return std::make_unique<WholeDecoder>(entry);
    case ZipDecoder::Zlib:
      return std::make_unique<InflateDecoder>();
#ifdef QBBS_BZIP2
    case ZipDecoder::Bzip2:
      return std::make_unique<Bzip2Decoder>();
#endif
#ifdef QBBS_LZMA
    case ZipDecoder::Lzma:
      return std::make_unique<LzmaDecoder>(true, entry.size);
    case ZipDecoder::Xz:
      return std::make_unique<LzmaDecoder>(false, entry.size);
#endif
    default:
      return nullptr;
  }
}

// What is wrong with the member's local header beside its directory entry.
std::string LocalHeaderProblem(InputReader& input, const ZipEntry& entry) {
  const std::string where = "the local header at byte " + std::to_string(entry.localHeader);
  std::array<std::uint8_t, ZipLocalHeaderSize> local{};
  if (!input.Read(entry.localHeader, local)) return where + " cannot be read";
  const std::uint16_t localFlags = static_cast<std::uint16_t>(LittleEndian(local, 6, 2));
  const std::uint16_t methodFlags =
      ZipEncrypted | (entry.method == Implode ? ZipImplodeBigWindow | ZipImplodeLiteralTree : 0);
  if (LittleEndian(local, 8, 2) != entry.method || (localFlags & methodFlags) != (entry.flags & methodFlags)) {
    return where + " gives another method than the central directory";
  }
  return {};
}

}  // namespace

std::string ZipMemberNotRead(const ZipEntry& entry) {
  if (std::string notRead = ZipMethodNotRead(entry.method); !notRead.empty()) return notRead;
  if ((entry.flags & (ZipEncrypted | ZipStrongEncryption)) || ZipDecoderOf(entry.method) == ZipDecoder::Encrypted) {
    return "encrypted, not read";
  }
  if (ZipDecoderOf(entry.method) == ZipDecoder::Own && entry.size > MaxOwnMethodMember) {
    return "compressed with " + ZipMethodName(entry.method) + " and larger than " +
           std::to_string(MaxOwnMethodMember >> 20) + " MiB, the most qbbsconf unpacks of such a member, not read";
  }
  return {};
}

ZipMemberBytes::ZipMemberBytes(InputReader& input, const ZipDirectory& directory, const ZipEntry& entry)
    : entry_(entry) {
  failed_ = ZipMemberNotRead(entry);
  if (failed_.empty()) failed_ = LocalHeaderProblem(input, entry);
  if (failed_.empty() &&
      (entry.dataAt > directory.directoryStart || entry.packedSize > directory.directoryStart - entry.dataAt)) {
    failed_ = "its packed bytes pass the start of the central directory";
  }
  if (!failed_.empty()) return;
  packed_ = std::make_unique<Packed>(input, entry.dataAt, entry.packedSize);
  decoder_ = DecoderFor(entry);
  crc_ = Crc32Of(0, {});
}

ZipMemberBytes::~ZipMemberBytes() = default;

std::ptrdiff_t ZipMemberBytes::Fail(std::string problem, std::string& out) {
  failed_ = std::move(problem);
  out = failed_;
  return -1;
}

std::ptrdiff_t ZipMemberBytes::Read(std::span<std::uint8_t> room, std::string& problem) {
  if (!failed_.empty()) {
    problem = failed_;
    return -1;
  }
  if (ended_ || room.empty()) return 0;
  const std::string method = "damaged, " + ZipMethodName(entry_.method) + ": ";
  // One byte past the declared size is asked for, so that a stream that
  // gives more is seen.
  const std::uint64_t left = entry_.size - given_;
  const std::span<std::uint8_t> into = left < room.size() ? room.first(static_cast<std::size_t>(left) + 1) : room;
  std::string why;
  const std::ptrdiff_t made = decoder_->Decode(*packed_, into, why);
  if (made == Decoder::Unreadable) return Fail(std::move(why), problem);
  if (made < 0) return Fail(method + why, problem);
  if (static_cast<std::uint64_t>(made) > left) {
    return Fail(method + "the stream gives more than the " + std::to_string(entry_.size) + " bytes declared", problem);
  }
  given_ += static_cast<std::uint64_t>(made);
  crc_ = Crc32Of(crc_, into.first(static_cast<std::size_t>(made)));
  if (made > 0) return made;
  ended_ = true;
  if (given_ < entry_.size) {
    return Fail(method + "the stream ends short of the " + std::to_string(entry_.size) + " bytes declared", problem);
  }
  if (crc_ != entry_.crc32) return Fail(method + "its CRC-32 does not match", problem);
  return 0;
}

Unpacked UnpackZipMember(InputReader& input, const ZipDirectory& directory, const ZipEntry& entry) {
  ZipMemberBytes member(input, directory, entry);
  Unpacked unpacked;
  std::array<std::uint8_t, 64 * 1024> room{};
  for (;;) {
    const std::ptrdiff_t got = member.Read(room, unpacked.problem);
    if (got < 0) return NotUnpacked(std::move(unpacked.problem));
    if (got == 0) return unpacked;
    unpacked.bytes.insert(unpacked.bytes.end(), room.begin(), room.begin() + got);
  }
}

}  // namespace qbbs
