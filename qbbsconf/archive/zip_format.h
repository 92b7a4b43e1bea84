// The facts of the ZIP format that its reader and the checks made before any
// reader bids share: the records' signatures and sizes, the flag bits read,
// and the table of compression methods, each with its name and what
// decodes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qbbs {

inline constexpr std::uint32_t ZipLocalHeaderSignature = 0x04034b50;    // PK\3\4
inline constexpr std::uint32_t ZipCentralHeaderSignature = 0x02014b50;  // PK\1\2
inline constexpr std::uint32_t ZipEndSignature = 0x06054b50;            // PK\5\6
inline constexpr std::uint32_t Zip64EndSignature = 0x06064b50;          // PK\6\6
inline constexpr std::uint32_t Zip64LocatorSignature = 0x07064b50;      // PK\6\7
// The first four bytes of a split archive's first part.
inline constexpr std::uint32_t ZipSpanningSignature = 0x08074b50;  // PK\7\8

inline constexpr std::size_t ZipLocalHeaderSize = 30;
inline constexpr std::size_t ZipCentralHeaderSize = 46;
inline constexpr std::size_t ZipEndSize = 22;
inline constexpr std::size_t Zip64EndSize = 56;
inline constexpr std::size_t Zip64LocatorSize = 20;
// The end record's comment is at most this long, so the record lies within
// the last ZipEndSize + ZipMaxComment bytes.
inline constexpr std::size_t ZipMaxComment = 0xffff;

// The general-purpose flag bits.
inline constexpr std::uint16_t ZipEncrypted = 1u << 0;
inline constexpr std::uint16_t ZipImplodeBigWindow = 1u << 1;
inline constexpr std::uint16_t ZipImplodeLiteralTree = 1u << 2;
inline constexpr std::uint16_t ZipDataDescriptor = 1u << 3;  // sizes and CRC-32 after the bytes
inline constexpr std::uint16_t ZipStrongEncryption = 1u << 6;

// Whether the 4 bytes at `at` of `bytes` are `signature`.
bool HasZipSignatureAt(std::span<const std::uint8_t> bytes, std::size_t at, std::uint32_t signature);

// Who decodes a method's bytes.
enum class ZipDecoder {
  Copy,       // stored as they are
  Own,        // qbbsconf's own decoders (qbbsconf/archive/methods), a member whole
  Zlib,       // raw inflate
  Bzip2,      // libbz2
  Lzma,       // liblzma, LZMA's raw stream after ZIP's own header of its properties
  Xz,         // liblzma, an xz stream
  Encrypted,  // WinZip's AES: an encryption, not a compression
  Nobody,
};

struct ZipMethod {
  std::uint16_t number;
  std::string_view name;  // as messages give it, before "(method N)"
  ZipDecoder decoder;
};

// Every method a message names; any other number is named by it alone.
inline constexpr ZipMethod ZipMethods[] = {
    {0, "stored", ZipDecoder::Copy},   {1, "shrink", ZipDecoder::Own},    {2, "reduce", ZipDecoder::Nobody},
    {3, "reduce", ZipDecoder::Nobody}, {4, "reduce", ZipDecoder::Nobody}, {5, "reduce", ZipDecoder::Nobody},
    {6, "implode", ZipDecoder::Own},   {8, "deflate", ZipDecoder::Zlib},  {9, "Deflate64", ZipDecoder::Own},
    {12, "bzip2", ZipDecoder::Bzip2},  {14, "LZMA", ZipDecoder::Lzma},    {93, "zstd", ZipDecoder::Nobody},
    {95, "xz", ZipDecoder::Xz},        {98, "PPMd", ZipDecoder::Nobody},  {99, "AES", ZipDecoder::Encrypted},
};

// The decoder of `method`: Nobody for a number the table lacks.
ZipDecoder ZipDecoderOf(std::uint16_t method);

// Whether this build decodes `method`: its decoder's library is linked.
bool ReadsZipMethod(std::uint16_t method);

// "shrink (method 1)", "reduce (method 3)"; "method 7" for a number the
// table lacks.
std::string ZipMethodName(std::uint16_t method);

// Why a member of `method` is not read, or empty when it is: "compressed
// with reduce (method 3), not read", "compressed with LZMA (method 14),
// which this build of qbbsconf does not read".
std::string ZipMethodNotRead(std::uint16_t method);

}  // namespace qbbs
