#include "qbbsconf/archive/zip_format.h"

#include "qbbsconf/archive/build_reads.h"
#include "qbbsconf/archive/methods/little_endian.h"

namespace qbbs {
namespace {

const ZipMethod* MethodOf(std::uint16_t number) {
  for (const ZipMethod& method : ZipMethods) {
    if (method.number == number) return &method;
  }
  return nullptr;
}

// Whether the library that `decoder` stands for is linked into this build.
bool Linked(ZipDecoder decoder) {
  switch (decoder) {
    case ZipDecoder::Copy:
    case ZipDecoder::Own:
    case ZipDecoder::Zlib:
      return true;
    case ZipDecoder::Bzip2:
#ifdef QBBS_BZIP2
      return true;
#else
      return false;
#endif
    case ZipDecoder::Lzma:
    case ZipDecoder::Xz:
#ifdef QBBS_LZMA
      return true;
#else
      return false;
#endif
    default:
      return false;
  }
}

}  // namespace

bool HasZipSignatureAt(std::span<const std::uint8_t> bytes, std::size_t at, std::uint32_t signature) {
  return bytes.size() >= 4 && at <= bytes.size() - 4 && LittleEndian(bytes, at, 4) == signature;
}

ZipDecoder ZipDecoderOf(std::uint16_t method) {
  const ZipMethod* known = MethodOf(method);
  return known ? known->decoder : ZipDecoder::Nobody;
}

bool ReadsZipMethod(std::uint16_t method) { return Linked(ZipDecoderOf(method)); }

std::string ZipMethodName(std::uint16_t method) {
  const std::string number = "method " + std::to_string(method);
  const ZipMethod* known = MethodOf(method);
  return known ? std::string(known->name) + " (" + number + ")" : number;
}

std::string ZipMethodNotRead(std::uint16_t method) {
  const ZipDecoder decoder = ZipDecoderOf(method);
  if (Linked(decoder) || decoder == ZipDecoder::Encrypted) return {};
  const std::string compressed = "compressed with " + ZipMethodName(method);
  if (decoder == ZipDecoder::Nobody) return compressed + ", not read";
  return compressed + ", " + std::string(NotReadByThisBuild);
}

}  // namespace qbbs
