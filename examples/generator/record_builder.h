// Builds configuration-file bytes from field values at explicit offsets, so
// that a reader of a test or of the demo board sees which bytes matter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

namespace qbbs::build {

using Bytes = std::vector<std::uint8_t>;

// A security level followed by the flag sets A, B, C and D.
struct SecurityFields {
  std::uint16_t level = 0;
  std::uint8_t flagsA = 0;
  std::uint8_t flagsB = 0;
  std::uint8_t flagsC = 0;
  std::uint8_t flagsD = 0;
};

class RecordBuilder {
 public:
  explicit RecordBuilder(std::size_t size) : bytes_(size, 0) {}

  RecordBuilder& U8(std::size_t offset, std::uint8_t value);
  RecordBuilder& U16(std::size_t offset, std::uint16_t value);
  RecordBuilder& I16(std::size_t offset, std::int16_t value);
  RecordBuilder& I32(std::size_t offset, std::int32_t value);
  // A counted text: its length byte, then its characters, in a field with
  // room for `capacity` characters. The text must fit.
  RecordBuilder& Text(std::size_t offset, std::size_t capacity, std::string_view text);
  RecordBuilder& Raw(std::size_t offset, std::span<const std::uint8_t> bytes);
  RecordBuilder& Security(std::size_t offset, const SecurityFields& security);

  const Bytes& Get() const { return bytes_; }

 private:
  void Check(std::size_t offset, std::size_t size) const;
  Bytes bytes_;
};

// A file of one record per entry, in order, each made by `toRecord`.
template <class Fields, class ToRecord>
Bytes FileOf(const std::vector<Fields>& entries, ToRecord toRecord) {
  Bytes file;
  for (const Fields& entry : entries) {
    Bytes record = toRecord(entry);
    file.insert(file.end(), record.begin(), record.end());
  }
  return file;
}

void WriteFile(const std::filesystem::path& path, const Bytes& bytes);

}  // namespace qbbs::build
