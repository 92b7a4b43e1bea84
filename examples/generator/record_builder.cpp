/*
 * Writes field values into a zero-filled record of fixed size and saves finished bytes to disk.
 * The setters check the range before they store anything and return the builder, so calls can be
 * chained. They may come in any order, but where two write the same byte the later one wins.
 */
#include "examples/generator/record_builder.h"

#include <fstream>
#include <stdexcept>
#include <string>

namespace qbbs::build {

void RecordBuilder::Check(std::size_t offset, std::size_t size) const {
  // Testing the offset first keeps the subtraction from wrapping, and subtracting avoids an
  // overflow in offset + size.
  if (offset > bytes_.size() || bytes_.size() - offset < size) {
    throw std::out_of_range("field at " + std::to_string(offset) + " runs past the record");
  }
}

RecordBuilder& RecordBuilder::U8(std::size_t offset, std::uint8_t value) {
  Check(offset, 1);
  bytes_[offset] = value;
  return *this;
}

RecordBuilder& RecordBuilder::U16(std::size_t offset, std::uint16_t value) {
  Check(offset, 2);
  // The low byte comes first: 1439 is 0x059F and is stored as 9F 05.
  bytes_[offset] = static_cast<std::uint8_t>(value & 0xFF);
  bytes_[offset + 1] = static_cast<std::uint8_t>(value >> 8);
  return *this;
}

RecordBuilder& RecordBuilder::I16(std::size_t offset, std::int16_t value) {
  // The cast keeps the bit pattern, so -1 is stored as FF FF.
  return U16(offset, static_cast<std::uint16_t>(value));
}

RecordBuilder& RecordBuilder::I32(std::size_t offset, std::int32_t value) {
  Check(offset, 4);
  auto raw = static_cast<std::uint32_t>(value);
  for (std::size_t i = 0; i < 4; ++i) bytes_[offset + i] = static_cast<std::uint8_t>(raw >> (8 * i));
  return *this;
}

RecordBuilder& RecordBuilder::Text(std::size_t offset, std::size_t capacity, std::string_view text) {
  if (text.size() > capacity) throw std::length_error("text longer than its field");
  // The whole field must fit, even when the text is short. Bytes after the text are left
  // untouched.
  Check(offset, capacity + 1);
  bytes_[offset] = static_cast<std::uint8_t>(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) bytes_[offset + 1 + i] = static_cast<std::uint8_t>(text[i]);
  return *this;
}

RecordBuilder& RecordBuilder::Raw(std::size_t offset, std::span<const std::uint8_t> bytes) {
  Check(offset, bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes_[offset + i] = bytes[i];
  return *this;
}

RecordBuilder& RecordBuilder::Security(std::size_t offset, const SecurityFields& security) {
  U16(offset, security.level);
  U8(offset + 2, security.flagsA);
  U8(offset + 3, security.flagsB);
  U8(offset + 4, security.flagsC);
  return U8(offset + 5, security.flagsD);
}

void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  // Tested after close, so that a failed open, write or final flush is reported.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace qbbs::build
