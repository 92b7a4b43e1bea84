#include "qbbsconf/document/document_reader.h"

#include <algorithm>
#include <array>
#include <optional>
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>
#include <set>
#include <span>
#include <string_view>
#include <vector>

#include "qbbsconf/document/document_shape.h"
#include "qbbsconf/document/json_tree.h"
#include "qbbsconf/document/json_values.h"
#include "qbbsconf/document/nearest_name.h"
#include "qbbsconf/document/record_import.h"

namespace qbbs {
namespace {

// The deepest nesting of lists and objects a text may have; a document
// needs four levels. It also bounds the reader's recursion.
constexpr std::size_t MaxNesting = 64;

// Builds the tree from the reader's values, stopping the reader at a text
// that is not UTF-8, at nesting past MaxNesting, and at a document that is
// no object (named as a problem of the document).
class CheckedBuilder {
 public:
  CheckedBuilder(TreeBuilder& tree, Problems& problems) : tree_(tree), problems_(problems) {}

  bool Null() { return Value(JsonValue()) && tree_.Null(); }
  bool Bool(bool b) { return Value(JsonValue(b)) && tree_.Bool(b); }
  bool Int(int i) { return Value(JsonValue(i)) && tree_.Int(i); }
  bool Uint(unsigned u) { return Value(JsonValue(u)) && tree_.Uint(u); }
  bool Int64(std::int64_t i) { return Value(JsonValue(i)) && tree_.Int64(i); }
  bool Uint64(std::uint64_t u) { return Value(JsonValue(u)) && tree_.Uint64(u); }
  bool Double(double d) { return Value(JsonValue(d)) && tree_.Double(d); }
  bool RawNumber(const char* text, rapidjson::SizeType length, bool copy) {
    return tree_.RawNumber(text, length, copy);
  }
  bool String(const char* text, rapidjson::SizeType length, bool copy) {
    return Utf8(text, length) && Value(JsonValue(rapidjson::StringRef(text, length))) &&
           tree_.String(text, length, copy);
  }
  bool Key(const char* text, rapidjson::SizeType length, bool copy) {
    return Utf8(text, length) && tree_.Key(text, length, copy);
  }
  bool StartObject() {
    root_ = true;
    return Nest() && tree_.StartObject();
  }
  bool StartArray() { return Value(JsonValue(rapidjson::kArrayType)) && Nest() && tree_.StartArray(); }
  bool EndObject(rapidjson::SizeType members) {
    --nesting_;
    return tree_.EndObject(members);
  }
  bool EndArray(rapidjson::SizeType entries) {
    --nesting_;
    return tree_.EndArray(entries);
  }

  bool StoppedByEncoding() const { return notUtf8_; }
  bool StoppedByNesting() const { return tooDeep_; }

 private:
  // Only an object may be the document.
  bool Value(const JsonValue& value) {
    if (root_) return true;
    problems_.Add("document", "expected an object, found " + Described(value));
    return false;
  }
  bool Nest() {
    if (++nesting_ <= MaxNesting) return true;
    tooDeep_ = true;
    return false;
  }
  // Each text is checked within its own length: the missing bytes of a
  // character cut short by the text's end lie past it, past the document
  // when the text is the document's last. Most texts are plain ASCII:
  // hexadecimal bytes, names, numbers.
  bool Utf8(const char* text, rapidjson::SizeType length) {
    const std::string_view bytes(text, length);
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
      return true;
    }
    for (std::size_t at = 0; at < bytes.size();) {
      const std::size_t character = Utf8SequenceLength(bytes.substr(at));
      if (character == 0) {
        notUtf8_ = true;
        return false;
      }
      at += character;
    }
    return true;
  }

  TreeBuilder& tree_;
  Problems& problems_;
  bool root_ = false;
  std::size_t nesting_ = 0;
  bool notUtf8_ = false;
  bool tooDeep_ = false;
};

// "3:7", the line and column of the character at `offset` of `text`.
std::string LineAndColumn(std::string_view text, std::size_t offset) {
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return std::to_string(line) + ":" + std::to_string(column);
}

// A document that the reader found wanting at its very end, where every
// reason it gives ("Invalid value", "Missing a comma") means that the rest
// is missing: cut short, or left unfinished.
std::string EndsEarly(std::string_view text, const rapidjson::ParseResult& parsed) {
  const std::string place = LineAndColumn(text, parsed.Offset()) + ": ";
  if (parsed.Code() == rapidjson::kParseErrorDocumentEmpty) return place + "the document is empty";
  if (parsed.Code() == rapidjson::kParseErrorStringMissQuotationMark) {
    return place + "the document ends early, inside a text";
  }
  return place + "the document ends early";
}

// Why `text` is not one JSON document, as the reader that read it up to
// `end` found; nothing when it is one, or when it is no object (which the
// builder has named itself).
std::optional<std::string> NotADocument(std::string_view text, const rapidjson::ParseResult& parsed, std::size_t end,
                                        const CheckedBuilder& builder) {
  if (!parsed.IsError() && end == text.size()) return std::nullopt;
  if (parsed.IsError() && parsed.Code() == rapidjson::kParseErrorTermination && !builder.StoppedByNesting() &&
      !builder.StoppedByEncoding()) {
    return std::nullopt;
  }
  const auto at = [&](std::size_t offset, std::string_view what) {
    return LineAndColumn(text, offset) + ": not a JSON document: " + std::string(what);
  };
  if (parsed.IsError() && builder.StoppedByNesting()) {
    // Named at the bracket, which the reader has taken already.
    return at(parsed.Offset() - 1, "lists and objects nested more than " + std::to_string(MaxNesting) + " deep");
  }
  if (parsed.IsError() && builder.StoppedByEncoding()) {
    return at(parsed.Offset(), rapidjson::GetParseError_En(rapidjson::kParseErrorStringInvalidEncoding));
  }
  // The reader takes a NUL byte for the end of the text: it stops at the
  // first one, and where it failed there, the NUL byte is the problem.
  const bool atNul = end < text.size() && text[end] == '\0';
  if (parsed.IsError() && atNul) return at(end, "a NUL byte within the document");
  if (parsed.IsError() && parsed.Offset() >= text.size()) return EndsEarly(text, parsed);
  if (parsed.IsError()) return at(parsed.Offset(), rapidjson::GetParseError_En(parsed.Code()));
  // Only white space may follow the document, and a NUL byte is none.
  return at(end, "a NUL byte after the document");
}

// The members named after the files, as the document and bytesPastLastRecord
// hold them ("messageAreas").
std::span<const std::string_view> FileMemberNames() {
  static const std::array<std::string_view, BoardFileKinds.size()> names = [] {
    std::array<std::string_view, BoardFileKinds.size()> sections{};
    for (std::size_t i = 0; i < BoardFileKinds.size(); ++i) sections[i] = BoardFileKinds[i].section;
    return sections;
  }();
  return names;
}

// The document's own members.
std::span<const std::string_view> DocumentMemberNames() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> all = {"format"};
    for (const std::string_view section : FileMemberNames()) all.push_back(section);
    all.push_back(RecordCountsMember);
    all.push_back(TailsMember);
    return all;
  }();
  return names;
}

// The member of `object` named `name`, which is compared within its own
// length rather than up to a NUL byte.
JsonValue::ConstMemberIterator MemberNamed(const JsonValue& object, std::string_view name) {
  return object.FindMember(JsonValue(rapidjson::StringRef(name.data(), static_cast<rapidjson::SizeType>(name.size()))));
}

// The index in BoardFileKinds of the file whose member is `name`.
std::optional<std::size_t> FileOf(std::string_view name) {
  for (std::size_t i = 0; i < BoardFileKinds.size(); ++i) {
    if (BoardFileKinds[i].section == name) return i;
  }
  return std::nullopt;
}

std::string PlaceOfEntry(const BoardFileKind& kind, std::size_t entry) {
  return std::string(kind.place) + ", entry " + std::to_string(entry);
}

std::string PlaceOfRecord(const BoardFileKind& kind, long long number) {
  return std::string(kind.record) + " " + std::to_string(number);
}

// Every member given twice within `value`, each named by its path from
// `place` ("security2, flagsA", "days, entry 0, x"), in the document's order.
void NoteTwiceGiven(const JsonValue& value, const std::string& place, Problems& twice) {
  if (value.IsArray()) {
    for (rapidjson::SizeType i = 0; i < value.Size(); ++i) {
      NoteTwiceGiven(value[i], place + (place.empty() ? "" : ", ") + "entry " + std::to_string(i), twice);
    }
    return;
  }
  if (!value.IsObject()) return;
  std::set<std::string_view> seen;
  for (const auto& member : value.GetObject()) {
    const std::string_view name = TextOf(member.name);
    const std::string path = place.empty() ? std::string(name) : place + ", " + std::string(name);
    if (!seen.insert(name).second) twice.Add(path, "given twice");
    NoteTwiceGiven(member.value, path, twice);
  }
}

// Members given twice where the document's reading names them: among the
// document's members, within the system configuration, a record (named by
// its number where that is valid), recordCounts and bytesPastLastRecord.
// The value of a member given twice is looked at no further.
Problems TwiceGiven(const JsonValue& document) {
  Problems twice, ignored;
  std::set<std::string_view> seen;
  for (const auto& member : document.GetObject()) {
    const std::string name(TextOf(member.name));
    if (!seen.insert(TextOf(member.name)).second) {
      twice.Add("document, " + name, "given twice");
      continue;
    }
    const JsonValue& value = member.value;
    const std::optional<std::size_t> file = FileOf(name);
    if (name == RecordCountsMember) {
      NoteTwiceGiven(value, std::string(RecordCountsMember), twice);
    } else if (file == SystemConfigFile.position) {
      NoteTwiceGiven(value, std::string(BoardFileKinds[*file].place), twice);
    } else if (file && value.IsArray()) {
      const BoardFileKind& kind = BoardFileKinds[*file];
      std::size_t room = 0;
      ForEachFile([&](auto shape, const BoardFileKind&, std::size_t index) {
        if (index == *file) room = shape.records;
      });
      for (rapidjson::SizeType i = 0; i < value.Size(); ++i) {
        const JsonValue& entry = value[i];
        std::string place = PlaceOfEntry(kind, i + 1);
        if (i < room && entry.IsObject()) {
          const auto number = MemberNamed(entry, NumberMember);
          if (number == entry.MemberEnd()) {
            place = PlaceOfRecord(kind, static_cast<long long>(i + 1));
          } else if (const std::optional<long long> given = StoredInteger(
                         number->value, Meaning::Plain, 1, static_cast<long long>(room), place, ignored)) {
            place = PlaceOfRecord(kind, *given);
          }
        }
        NoteTwiceGiven(entry, place, twice);
      }
    } else if (name == TailsMember && value.IsObject()) {
      std::set<std::string_view> tails;
      for (const auto& tail : value.GetObject()) {
        if (!tails.insert(TextOf(tail.name)).second) {
          twice.Add(std::string(TailsMember) + ", " + std::string(TextOf(tail.name)), "given twice");
        }
      }
    }
  }
  return twice;
}

// A record of a list as the document gave it.
struct ListedRecord {
  std::size_t entry;  // its place in the list, from 1
  long long number;
  Bytes bytes;
};

struct ListFile {
  bool present = false;
  std::size_t entries = 0;
  std::vector<ListedRecord> records;
  std::vector<std::size_t> unnumbered;  // entries without a number
};

// The files of a document without members given twice, built member by
// member in the document's order, the problems of each named as it is met.
class FileBuilder {
 public:
  explicit FileBuilder(Problems& problems) : problems_(problems) {}

  void Member(const std::string& name, const JsonValue& value);
  void Finish(Board& board);

 private:
  void List(std::size_t index, const JsonValue& list);
  template <class Record>
  void Entry(std::size_t index, std::size_t room, std::size_t entry, const JsonValue& value);
  void Tails(const JsonValue& tails);

  Problems& problems_;
  const JsonValue* format_ = nullptr;
  const JsonValue* counts_ = nullptr;
  std::optional<Bytes> config_;
  bool configGiven_ = false;
  std::array<ListFile, BoardFileKinds.size()> lists_;
  std::array<std::optional<std::string_view>, BoardFileKinds.size()> tails_;
};

void FileBuilder::Member(const std::string& name, const JsonValue& value) {
  const std::optional<std::size_t> file = FileOf(name);
  if (name == "format") {
    if (!(value.IsString() && (TextOf(value) == DocumentFormat || TextOf(value) == FirstDocumentFormat))) {
      problems_.Add("format", (value.IsString() ? Quoted(TextOf(value)) : Described(value)) + ", expected " +
                                  Quoted(DocumentFormat) + " or " + Quoted(FirstDocumentFormat));
    }
    format_ = &value;
  } else if (name == RecordCountsMember) {
    counts_ = &value;
  } else if (file == SystemConfigFile.position) {
    configGiven_ = true;
    config_ = ImportRecord<ConfigRecord>(value, std::string(BoardFileKinds[*file].place), problems_);
  } else if (file && value.IsArray()) {
    List(*file, value);
  } else if (file) {
    lists_[*file].present = true;
    problems_.Add(std::string(BoardFileKinds[*file].place), "expected a list of records, found " + Described(value));
  } else if (name == TailsMember && value.IsObject()) {
    Tails(value);
  } else if (name == TailsMember) {
    problems_.Add(std::string(TailsMember), "expected an object, found " + Described(value));
  } else {
    problems_.Add("document, " + name, "no such field" + DidYouMean(name, DocumentMemberNames()));
  }
}

void FileBuilder::List(std::size_t index, const JsonValue& list) {
  ListFile& file = lists_[index];
  file.present = true;
  ForEachFile([&](auto shape, const BoardFileKind& kind, std::size_t position) {
    if (position != index) return;
    for (const JsonValue& entry : list.GetArray()) {
      Entry<typename decltype(shape)::RecordType>(index, shape.records, ++file.entries, entry);
    }
    if (file.entries > shape.records) {
      problems_.Add(std::string(kind.place),
                    std::to_string(file.entries) + " records, at most " + std::to_string(shape.records));
    }
  });
}

template <class Record>
void FileBuilder::Entry(std::size_t index, std::size_t room, std::size_t entry, const JsonValue& value) {
  const BoardFileKind& kind = BoardFileKinds[index];
  ListFile& file = lists_[index];
  // A list that is too long is named once it is read.
  if (entry > room) return;
  if (!value.IsObject()) {
    problems_.Add(PlaceOfEntry(kind, entry), "expected an object of fields, found " + Described(value));
    return;
  }
  long long number = static_cast<long long>(entry);
  const auto member = MemberNamed(value, NumberMember);
  if (member != value.MemberEnd()) {
    const std::optional<long long> given = StoredInteger(member->value, Meaning::Plain, 1, static_cast<long long>(room),
                                                         PlaceOfEntry(kind, entry) + ", number", problems_);
    if (!given) return;
    number = *given;
  } else {
    file.unnumbered.push_back(entry);
  }
  const std::string place = PlaceOfRecord(kind, number);
  std::optional<Bytes> bytes = ImportRecord<Record>(value, place, problems_, NumberMember);
  for (const ListedRecord& earlier : file.records) {
    if (earlier.number == number) {
      problems_.Add(place, "given twice, as entries " + std::to_string(earlier.entry) + " and " +
                               std::to_string(entry) + " of the list");
      return;
    }
  }
  file.records.push_back({entry, number, bytes.value_or(Bytes{})});
}

void FileBuilder::Tails(const JsonValue& tails) {
  for (const auto& member : tails.GetObject()) {
    const std::string name(TextOf(member.name));
    const std::string place = std::string(TailsMember) + ", " + name;
    const std::optional<std::size_t> file = FileOf(name);
    if (!file) {
      problems_.Add(place, "no such field" + DidYouMean(name, FileMemberNames()));
      continue;
    }
    if (!member.value.IsString()) {
      problems_.Add(place, "expected hexadecimal bytes, found " + Described(member.value));
      tails_[*file] = std::string_view();
      continue;
    }
    const std::string_view hex = TextOf(member.value);
    if (hex.size() > 2 * MaxBoardFileSize) {
      problems_.Add(place, std::to_string(hex.size() / 2) + " bytes, at most " + std::to_string(MaxBoardFileSize));
    } else if (!IsHex(hex)) {
      problems_.Add(place, "expected hexadecimal bytes, two digits each");
    }
    tails_[*file] = hex;
  }
}

void FileBuilder::Finish(Board& board) {
  if (!format_) problems_.Add("document, format", "missing");
  const bool numbered = !format_ || !(format_->IsString() && TextOf(*format_) == FirstDocumentFormat);

  // recordCounts: for each list's file, how many records it holds.
  std::array<std::optional<long long>, BoardFileKinds.size()> counts;
  if (counts_ && !counts_->IsObject()) {
    problems_.Add(std::string(RecordCountsMember), "expected an object, found " + Described(*counts_));
  } else if (counts_) {
    ObjectReader reader(*counts_, std::string(RecordCountsMember), problems_);
    ForEachFile([&](auto shape, const BoardFileKind& kind, std::size_t index) {
      if (shape.single) return;
      const std::string section(kind.section);
      if (const JsonValue* count = reader.Optional(section)) {
        // A count that is wrong is not checked against the records.
        counts[index] = StoredInteger(*count, Meaning::Plain, 0, static_cast<long long>(shape.records),
                                      reader.PlaceOf(section), problems_)
                            .value_or(static_cast<long long>(shape.records));
        lists_[index].present = true;
      }
    });
    reader.RejectUnknown();
  }

  ForEachFile([&](auto shape, const BoardFileKind& kind, std::size_t index) {
    std::optional<Bytes> bytes;
    if (shape.single) {
      if (!configGiven_ && !tails_[index]) return;
      bytes = configGiven_ ? config_ : Bytes{};
      if (!bytes) return;
    } else {
      ListFile& list = lists_[index];
      if (!list.present && !tails_[index]) return;
      if (numbered) {
        for (std::size_t entry : list.unnumbered) problems_.Add(PlaceOfEntry(kind, entry) + ", number", "missing");
      }
      long long count = 0;
      if (counts[index]) {
        count = *counts[index];
      } else if (numbered && list.present) {
        problems_.Add(std::string(RecordCountsMember) + ", " + std::string(kind.section), "missing");
        count = static_cast<long long>(shape.records);
      } else {
        count = static_cast<long long>(std::min(list.entries, shape.records));
      }
      bytes = Bytes(static_cast<std::size_t>(count) * shape.recordSize, 0);
      for (const ListedRecord& record : list.records) {
        if (record.number > count) {
          problems_.Add(PlaceOfRecord(kind, record.number),
                        "past the file's last record; " + std::string(RecordCountsMember) + ", " +
                            std::string(kind.section) + " gives " + std::to_string(count));
        } else if (!record.bytes.empty()) {
          std::copy(record.bytes.begin(), record.bytes.end(),
                    bytes->begin() +
                        static_cast<std::ptrdiff_t>(static_cast<std::size_t>(record.number - 1) * shape.recordSize));
        }
      }
    }
    const std::string_view tail = tails_[index].value_or(std::string_view());
    const std::size_t size = bytes->size() + tail.size() / 2;
    if (size > MaxBoardFileSize) {
      problems_.Add(std::string(kind.place), "the file would be " + std::to_string(size) + " bytes, at most " +
                                                 std::to_string(MaxBoardFileSize));
      return;
    }
    // A tail that is no hexadecimal text was named already.
    if (const std::optional<Bytes> past = BytesOfHex(tail)) bytes->insert(bytes->end(), past->begin(), past->end());
    board[index] = std::move(bytes);
  });
}

}  // namespace

ImportedBoard ImportDocument(const std::string& text) {
  ImportedBoard result;
  Problems problems;
  // Read in place in a copy, the text as it came naming a problem's place.
  // The reader stops at the first NUL byte, which std::string keeps after
  // the text.
  std::string copy = text;
  rapidjson::MemoryPoolAllocator<> allocator;
  TreeBuilder tree(allocator);
  CheckedBuilder builder(tree, problems);
  rapidjson::InsituStringStream in(copy.data());
  rapidjson::Reader reader;
  const rapidjson::ParseResult parsed = reader.Parse<rapidjson::kParseInsituFlag>(in, builder);
  if (const std::optional<std::string> problem = NotADocument(text, parsed, in.Tell(), builder)) {
    result.problems.push_back(*problem);
    result.placedInText = true;
    return result;
  }
  if (parsed.IsError()) {
    result.problems = problems.Lines();  // the document is no object
    return result;
  }
  const JsonValue document = tree.TakeRoot();
  if (const Problems twice = TwiceGiven(document); !twice.Empty()) {
    result.problems = twice.Lines();
    return result;
  }
  FileBuilder files(problems);
  for (const auto& member : document.GetObject()) files.Member(std::string(TextOf(member.name)), member.value);
  files.Finish(result.board);
  if (std::none_of(result.board.begin(), result.board.end(), [](const auto& file) { return file.has_value(); }) &&
      problems.Empty()) {
    problems.Add("document", "describes no configuration file");
  }
  result.problems = problems.Lines();
  if (!result.problems.empty()) result.board = {};
  return result;
}

}  // namespace qbbs
