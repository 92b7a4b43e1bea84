#include "qbbsconf/document_parser.h"

#include <algorithm>
#include <set>

namespace qbbs {
namespace {

// The line and column (both from 1) of the byte at `offset`.
std::string PositionOf(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  const std::string_view before = text.substr(0, offset);
  const std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
  const std::size_t lineStart = before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
  return "line " + std::to_string(line) + ", column " + std::to_string(offset - lineStart + 1);
}

// The offset of the first list or object nested deeper than MaxNesting,
// outside texts; the parser has read the text up to it without a problem.
std::size_t TooDeepAt(std::string_view text) {
  std::size_t depth = 0;
  bool inText = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inText) {
      if (c == '\\') ++i;
      if (c == '"') inText = false;
    } else if (c == '"') {
      inText = true;
    } else if (c == '[' || c == '{') {
      if (++depth > MaxNesting) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return text.size();
}

// Builds the value from the parser's events, keeping the path of the value
// being read.
class ValueBuilder {
 public:
  explicit ValueBuilder(ParsedText& result) : result_(result) {}

  bool null() { return Add(nullptr); }
  bool boolean(bool value) { return Add(value); }
  bool number_integer(Json::number_integer_t value) { return Add(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return Add(value); }
  bool number_float(Json::number_float_t value, const Json::string_t&) { return Add(value); }
  bool string(Json::string_t& value) { return Add(std::move(value)); }
  bool binary(Json::binary_t& value) { return Add(Json::binary(std::move(value))); }
  bool start_object(std::size_t) { return Open(Json::object()); }
  bool start_array(std::size_t) { return Open(Json::array()); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }

  bool key(Json::string_t& name) {
    Level& level = open_.back();
    if (!level.names.insert(name).second) {
      for (const Level& outer : open_) result_.duplicate.push_back(outer.at);
      result_.duplicate.back() = name;
      return false;
    }
    level.at = name;
    return true;
  }

  bool parse_error(std::size_t position, const std::string& lastToken, const Json::exception& error) {
    std::string message = error.what();
    // The library's own prefix, "[json.exception.parse_error.101] ", names nothing a user needs.
    if (const auto end = message.find("] "); message.starts_with("[json.exception") && end != std::string::npos) {
      message.erase(0, end + 2);
    }
    // Only the library's parse errors name their place; a number too large
    // for a double is named at its first digit.
    if (!message.starts_with("parse error")) {
      message = "parse error at " + PositionOf(text_, position - std::min(position, lastToken.size())) + ": " +
                message;
    }
    result_.problem = message;
    errorAt_ = position;
    return false;
  }

  void SetText(std::string_view text) { text_ = text; }
  bool TooDeep() const { return tooDeep_; }
  // How many bytes the parser had read when it found a problem; one past
  // the text when it ran out of text.
  std::size_t ErrorAt() const { return errorAt_; }

 private:
  struct Level {
    Json value;
    std::set<std::string> names;
    std::variant<std::string, std::size_t> at = std::size_t{0};
  };

  bool Add(Json value) {
    if (open_.empty()) {
      result_.value = std::move(value);
      return true;
    }
    Level& level = open_.back();
    if (level.value.is_object()) {
      level.value[std::get<std::string>(level.at)] = std::move(value);
    } else {
      level.value.push_back(std::move(value));
      level.at = level.value.size();
    }
    return true;
  }

  bool Open(Json value) {
    if (open_.size() >= MaxNesting) {
      tooDeep_ = true;
      return false;
    }
    open_.push_back(Level{std::move(value), {}, std::size_t{0}});
    return true;
  }

  bool Close() {
    Json value = std::move(open_.back().value);
    open_.pop_back();
    return Add(std::move(value));
  }

  ParsedText& result_;
  std::string_view text_;
  std::vector<Level> open_;
  bool tooDeep_ = false;
  std::size_t errorAt_ = 0;
};

}  // namespace

ParsedText ParseText(std::string_view text) {
  ParsedText result;
  // The parser takes a NUL byte for the end of the text: it is parsed only
  // up to the first one, which is then a problem wherever it stands.
  const std::size_t nul = std::min(text.find('\0'), text.size());
  const std::string_view before = text.substr(0, nul);
  ValueBuilder builder(result);
  builder.SetText(before);
  const bool parsed = Json::sax_parse(before, &builder, Json::input_format_t::json, true, false);
  if (builder.TooDeep()) {
    result.problem = "parse error at " + PositionOf(text, TooDeepAt(text)) +
                     ": lists and objects nested more than " + std::to_string(MaxNesting) + " deep";
  } else if (parsed && nul < text.size()) {
    result.problem = "parse error at " + PositionOf(text, nul) + ": a NUL byte after the document";
  } else if (!parsed && nul < text.size() && result.duplicate.empty() && builder.ErrorAt() > nul) {
    result.problem = "parse error at " + PositionOf(text, nul) + ": a NUL byte within the document";
  }
  if (!result.problem.empty() || !result.duplicate.empty()) result.value = Json();
  return result;
}

}  // namespace qbbs
