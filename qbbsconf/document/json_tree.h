// A JSON text read into one tree of values. The tree is built from the
// reader's events here, on a stack of its own: the packaged RapidJSON's own
// stacks (its Document's, and its reader's for texts that are copied) start
// by adding to a null pointer, which the undefined-behaviour sanitizer
// rightly stops at. The reader decodes texts in place, so the values'
// texts stand in the tree's copy of the text.
#pragma once

#include <memory>
#include <rapidjson/document.h>
#include <rapidjson/reader.h>
#include <string>
#include <vector>

#include "qbbsconf/document/json_values.h"

namespace qbbs {

// The reader's events made into values, which take their memory from
// `allocator`; the texts are not copied.
class TreeBuilder {
 public:
  explicit TreeBuilder(rapidjson::MemoryPoolAllocator<>& allocator) : allocator_(allocator) {}

  bool Null() { return Add(JsonValue()); }
  bool Bool(bool b) { return Add(JsonValue(b)); }
  bool Int(int i) { return Add(JsonValue(i)); }
  bool Uint(unsigned u) { return Add(JsonValue(u)); }
  bool Int64(std::int64_t i) { return Add(JsonValue(i)); }
  bool Uint64(std::uint64_t u) { return Add(JsonValue(u)); }
  bool Double(double d) { return Add(JsonValue(d)); }
  bool RawNumber(const char*, rapidjson::SizeType, bool) { return false; }
  bool String(const char* text, rapidjson::SizeType length, bool copy);
  bool Key(const char* text, rapidjson::SizeType length, bool copy) { return String(text, length, copy); }
  bool StartObject() { return true; }
  bool StartArray() { return true; }
  bool EndObject(rapidjson::SizeType members);
  bool EndArray(rapidjson::SizeType entries);

  // The value read, once the reader is done.
  JsonValue TakeRoot();

 private:
  bool Add(JsonValue value) {
    values_.push_back(std::move(value));
    return true;
  }

  rapidjson::MemoryPoolAllocator<>& allocator_;
  // The values of the lists and objects still open, a member's name before
  // its value.
  std::vector<JsonValue> values_;
};

// A text and its tree; the tree refers to the text and the allocator.
struct JsonTree {
  std::string text;  // decoded in place, followed by a NUL byte
  rapidjson::MemoryPoolAllocator<> allocator;
  JsonValue root;
  rapidjson::ParseResult parsed;
};

// `text` read into a tree; `parsed` tells whether it is one JSON value.
std::unique_ptr<JsonTree> ReadJsonTree(std::string text);

}  // namespace qbbs
