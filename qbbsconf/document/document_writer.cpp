#include "qbbsconf/document/document_writer.h"

#include <algorithm>
#include <charconv>
#include <rapidjson/writer.h>

#include "qbbsconf/document/json_values.h"

namespace qbbs {
namespace {

constexpr char HexDigits[] = "0123456789abcdef";

}  // namespace

DocumentWriter::DocumentWriter(Sink sink, bool oneLine) : sink_(std::move(sink)), oneLine_(oneLine) {
  buffer_.reserve(ChunkBytes + 4096);
}

void DocumentWriter::Open(char bracket, bool oneLine) {
  BeforeValue();
  buffer_.push_back(bracket);
  levels_.push_back({bracket == '{' ? '}' : ']', oneLine_ || oneLine || (!levels_.empty() && levels_.back().oneLine)});
}

void DocumentWriter::Close() {
  const Level level = levels_.back();
  levels_.pop_back();
  if (!level.empty && !level.oneLine) {
    buffer_.push_back('\n');
    Indent(levels_.size());
  }
  buffer_.push_back(level.close);
  HandOnFull();
}

void DocumentWriter::Indent(std::size_t depth) { buffer_.append(2 * depth, ' '); }

void DocumentWriter::BeforeValue() {
  if (named_) {
    named_ = false;
    return;
  }
  if (levels_.empty()) return;
  Level& level = levels_.back();
  if (level.oneLine) {
    if (!level.empty) buffer_.append(", ");
  } else {
    buffer_.append(level.empty ? "\n" : ",\n");
    Indent(levels_.size());
  }
  level.empty = false;
}

void DocumentWriter::Name(std::string_view name) {
  BeforeValue();
  // A member's name is a name of the layouts, letters and digits only.
  buffer_.push_back('"');
  buffer_.append(name);
  buffer_.push_back('"');
  buffer_.append(": ");
  named_ = true;
}

void DocumentWriter::Text(std::string_view utf8) {
  BeforeValue();
  Quote(utf8);
  HandOnFull();
}

void DocumentWriter::Quote(std::string_view utf8) {
  // Most texts hold nothing to escape and are copied as they are.
  const bool plain = std::none_of(utf8.begin(), utf8.end(),
                                  [](char c) { return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20; });
  if (plain) {
    buffer_.push_back('"');
    buffer_.append(utf8);
    buffer_.push_back('"');
    return;
  }
  TextAppender out{buffer_};
  rapidjson::Writer<TextAppender> writer(out);
  writer.String(utf8.data(), static_cast<rapidjson::SizeType>(utf8.size()));
}

void DocumentWriter::Hex(std::span<const std::uint8_t> bytes) {
  BeforeValue();
  buffer_.push_back('"');
  // In pieces, so that a long run of bytes never sits whole in the buffer.
  constexpr std::size_t PerPiece = ChunkBytes / 2;
  for (std::size_t at = 0; at < bytes.size(); at += PerPiece) {
    const auto piece = bytes.subspan(at, std::min(PerPiece, bytes.size() - at));
    const std::size_t start = buffer_.size();
    buffer_.resize(start + 2 * piece.size());
    char* out = buffer_.data() + start;
    for (std::uint8_t b : piece) {
      *out++ = HexDigits[b >> 4];
      *out++ = HexDigits[b & 15];
    }
    HandOnFull();
  }
  buffer_.push_back('"');
}

void DocumentWriter::Integer(long long value) {
  BeforeValue();
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  buffer_.append(digits, end);
}

void DocumentWriter::Boolean(bool value) {
  BeforeValue();
  buffer_.append(value ? "true" : "false");
}

void DocumentWriter::HandOnFull() {
  if (buffer_.size() < ChunkBytes) return;
  if (!failed_) failed_ = !sink_(buffer_);
  buffer_.clear();
}

bool DocumentWriter::Finish() {
  buffer_.push_back('\n');
  if (!failed_) failed_ = !sink_(buffer_);
  buffer_.clear();
  return !failed_;
}

}  // namespace qbbs
