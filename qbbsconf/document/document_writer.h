// Writes a document's text as it goes, without a tree of the document:
// members two spaces in per level, one to a line, except that a list or
// object of plain values (a security block, a list of numbers or days)
// stands on one line. The text is handed on in pieces of about
// ChunkBytes; after a piece cannot be handed on, nothing more is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qbbs {

class DocumentWriter {
 public:
  // Takes each piece of the text; false when it could not be written.
  using Sink = std::function<bool(std::string_view)>;
  static constexpr std::size_t ChunkBytes = 64 * 1024;

  // With `oneLine` the whole document stands on one line, as a line of
  // JSON Lines does.
  explicit DocumentWriter(Sink sink, bool oneLine = false);

  // A list or object whose members each stand on a line of their own, or
  // one that stands on one line.
  void OpenObject(bool oneLine = false) { Open('{', oneLine); }
  void OpenList(bool oneLine = false) { Open('[', oneLine); }
  void Close();

  // The name of the next member of the open object.
  void Name(std::string_view name);
  // Values, each a member (after Name) or the next entry of the open list.
  void Text(std::string_view utf8);
  void Hex(std::span<const std::uint8_t> bytes);
  void Integer(long long value);
  void Boolean(bool value);

  // Ends the text with a line end and hands on what is left; false when any
  // piece could not be written.
  bool Finish();

 private:
  struct Level {
    char close;
    bool oneLine;
    bool empty = true;
  };
  void Open(char bracket, bool oneLine);
  // The separator before a member or list entry (none after Name).
  void BeforeValue();
  void Indent(std::size_t depth);
  // `utf8` between double quotes, escaped as JSON escapes it.
  void Quote(std::string_view utf8);
  void HandOnFull();

  Sink sink_;
  std::string buffer_;
  std::vector<Level> levels_;
  bool oneLine_ = false;
  bool named_ = false;
  bool failed_ = false;
};

}  // namespace qbbs
