// Reading a document as a stream of values: each record (and each other
// member of the document) is gathered into a small tree of its own and
// checked as soon as it ends, so no tree of the whole document is built;
// the long hexadecimal texts of bytesPastLastRecord are decoded straight
// from the reader. Every way a text can fail to be one document is named at
// its line and column: a parse error, lists and objects nested too deep,
// and a NUL byte, which the reader would take for the end of the text.
#include <list>
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>
#include <set>

#include "qbbsconf/document/board_document.h"
#include "qbbsconf/document/document_shape.h"
#include "qbbsconf/document/json_values.h"
#include "qbbsconf/document/record_import.h"
#include "qbbsconf/document/text_in_place.h"

namespace qbbs {
namespace {

// The deepest nesting of lists and objects a text may have; a document
// needs four levels. It also bounds the reader's recursion.
constexpr std::size_t MaxNesting = 64;

// Builds the tree of one value from the reader's events. A member given
// twice in one object keeps its first value; the second is noted by its
// path in the value ("security2, flagsA", "days, entry 0, x").
class ValueBuilder {
 public:
  bool Building() const { return building_; }
  void Begin() {
    building_ = true;
    root_ = Json();
    open_.clear();
    spare_.clear();
    duplicates_.clear();
  }
  // True when the value is whole.
  bool Scalar(Json value) {
    Insert(std::move(value));
    return open_.empty();
  }
  void Open(Json container) {
    Json* opened = Insert(std::move(container));
    // Room for as many members as the most an object at this level had so
    // far: records of one list are alike, so their objects rarely grow.
    if (opened->is_object() && open_.size() < memberRoom_.size()) {
      opened->get_ref<Json::object_t&>().reserve(memberRoom_[open_.size()]);
    }
    open_.push_back({opened, ""});
  }
  bool Close() {
    const Json& closed = *open_.back().container;
    open_.pop_back();
    if (closed.is_object() && open_.size() < memberRoom_.size()) {
      memberRoom_[open_.size()] = std::max(memberRoom_[open_.size()], closed.size());
    }
    return open_.empty();
  }
  void Key(std::string_view name) { open_.back().key.assign(name); }

  Json Take() {
    building_ = false;
    return std::move(root_);
  }
  const std::vector<std::string>& Duplicates() const { return duplicates_; }

 private:
  struct OpenValue {
    Json* container;
    std::string key;
  };

  Json* Insert(Json value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Json& container = *open_.back().container;
    if (container.is_array()) {
      container.push_back(std::move(value));
      return &container.back();
    }
    const std::string& key = open_.back().key;
    auto [slot, added] = container.get_ref<Json::object_t&>().emplace(key, Json());
    if (!added) {
      std::string path;
      for (const OpenValue& level : open_) {
        // A list names the entry being built, counted from 0.
        const std::string part =
            level.container->is_array() ? "entry " + std::to_string(level.container->size() - 1) : level.key;
        path += (path.empty() ? "" : ", ") + part;
      }
      duplicates_.push_back(std::move(path));
      spare_.push_back(std::move(value));
      return &spare_.back();
    }
    slot->second = std::move(value);
    return &slot->second;
  }

  bool building_ = false;
  std::array<std::size_t, 4> memberRoom_{};
  Json root_;
  std::vector<OpenValue> open_;
  std::list<Json> spare_;  // the values of members given twice
  std::vector<std::string> duplicates_;
};

// A record of a list as the document gave it.
struct ListedRecord {
  std::size_t entry;  // its place in the list, from 1
  long long number;
  Bytes bytes;
};

struct ListFile {
  std::size_t room = 0;  // how many records the file has room for
  bool present = false;
  std::size_t entries = 0;
  std::vector<ListedRecord> records;
  std::vector<std::size_t> unnumbered;  // entries without a number
};

std::string PlaceOfEntry(const BoardFileKind& kind, std::size_t entry) {
  return std::string(kind.place) + ", entry " + std::to_string(entry);
}

std::string PlaceOfRecord(const BoardFileKind& kind, long long number) {
  return std::string(kind.record) + " " + std::to_string(number);
}

class DocumentReader : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, DocumentReader> {
 public:
  // Members given twice go to `duplicates`: a document that has any is
  // ambiguous, and only they are named.
  DocumentReader(Problems& problems, Problems& duplicates) : problems_(problems), duplicates_(duplicates) {
    ForEachFile([&](auto shape, const BoardFileKind&, std::size_t index) { lists_[index].room = shape.records; });
  }

  bool Null() { return Scalar(Json(nullptr)); }
  bool Bool(bool b) { return Scalar(Json(b)); }
  bool Int(int i) { return Scalar(Json(static_cast<std::int64_t>(i))); }
  bool Uint(unsigned u) { return Scalar(Json(static_cast<std::uint64_t>(u))); }
  bool Int64(std::int64_t i) { return Scalar(Json(i)); }
  bool Uint64(std::uint64_t u) { return Scalar(Json(u)); }
  bool Double(double d) { return Scalar(Json(d)); }
  // The reader leaves checking UTF-8 to the texts that are not bytes in
  // hexadecimal, where it is short work; a hexadecimal text is checked
  // digit by digit.
  bool String(const char* text, rapidjson::SizeType length, bool) {
    if (!builder_.Building() && depth_ == 2 && inTails_) {
      const bool decoded = stream_->ChangedBefore(text + length);
      Tail(std::string_view(text, length), decoded,
           decoded ? IsHex(std::string_view(text, length)) : stream_->LastTextIsHex(text, text + length));
      return true;
    }
    if (!IsUtf8({text, length})) return NotUtf8();
    return Scalar(Json(std::string(text, length)));
  }
  bool StartObject() { return Nest() && Open(Json::object()); }
  bool StartArray() { return Nest() && Open(Json::array()); }
  bool Key(const char* text, rapidjson::SizeType length, bool) {
    const std::string_view name(text, length);
    if (!IsUtf8(name)) return NotUtf8();
    if (builder_.Building()) {
      builder_.Key(name);
    } else {
      key_.assign(name);
    }
    return true;
  }
  bool EndObject(rapidjson::SizeType) {
    --nesting_;
    return Close();
  }
  bool EndArray(rapidjson::SizeType) {
    --nesting_;
    return Close();
  }

  void Finish(ImportedDocument& document);
  void Track(const TextInPlace* stream) { stream_ = stream; }
  // Whether the reader was stopped by a text that is not UTF-8.
  bool StoppedByEncoding() const { return notUtf8_; }
  // Whether it was stopped by a list or object nested too deep.
  bool StoppedByNesting() const { return tooDeep_; }

 private:
  // A value begins where the document's own structure ends: a member of
  // the document, an entry of a list, a member of bytesPastLastRecord.
  bool AtValue() const { return depth_ == 1 || (depth_ == 2 && (list_ || inTails_)); }

  bool Scalar(Json value) {
    if (builder_.Building()) {
      if (builder_.Scalar(std::move(value))) Whole(builder_.Take());
      return true;
    }
    if (depth_ == 0) return NotAnObject(value);
    if (depth_ == 1) memberFirst_ = FirstTime(members_, key_, "document, " + key_);
    builder_.Begin();
    Whole(Json(std::move(value)));
    builder_.Take();
    return true;
  }

  bool Open(Json container) {
    if (builder_.Building()) {
      builder_.Open(std::move(container));
      return true;
    }
    if (depth_ == 0) {
      if (!container.is_object()) return NotAnObject(container);
      depth_ = 1;
      return true;
    }
    if (depth_ == 1) StartMember(container);
    if (depth_ == 1 && (list_ || inTails_)) {
      depth_ = 2;
      return true;
    }
    builder_.Begin();
    builder_.Open(std::move(container));
    return true;
  }

  bool Close() {
    if (builder_.Building()) {
      if (builder_.Close()) Whole(builder_.Take());
      return true;
    }
    if (depth_ == 2) {
      if (list_) EndList();
      list_ = nullptr;
      inTails_ = false;
    }
    --depth_;
    return true;
  }

  bool Nest() {
    if (++nesting_ <= MaxNesting) return true;
    tooDeep_ = true;
    return false;
  }

  static bool IsUtf8(std::string_view text) {
    rapidjson::StringStream in(text.data());
    struct Nowhere {
      void Put(char) {}
    } out;
    while (in.Tell() < text.size()) {
      if (!rapidjson::UTF8<>::Validate(in, out)) return false;
    }
    return true;
  }
  bool NotUtf8() {
    notUtf8_ = true;
    return false;
  }

  bool NotAnObject(const Json& value) {
    problems_.Add("document", "expected an object, found " + Described(value));
    return false;
  }

  // A list or bytesPastLastRecord opens as the document's own structure.
  void StartMember(const Json& container);
  // A whole value at AtValue().
  void Whole(Json value);
  void Member(const std::string& name, Json value);
  void Entry(Json value);
  void EndList();
  // `decoded`: the text was decoded from escapes where it stands.
  void Tail(std::string_view hex, bool decoded, bool isHex);
  void TailOf(const std::string& name, const Json& value);
  void ReportDuplicates(const std::string& place) {
    for (const std::string& path : builder_.Duplicates()) {
      duplicates_.Add(path.empty() ? place : place + ", " + path, "given twice");
    }
  }
  // The index in BoardFileKinds of the file whose member is `name`.
  static std::optional<std::size_t> FileOf(std::string_view name) {
    for (std::size_t i = 0; i < BoardFileKinds.size(); ++i) {
      if (BoardFileKinds[i].section == name) return i;
    }
    return std::nullopt;
  }
  bool FirstTime(std::set<std::string>& seen, const std::string& name, const std::string& place) {
    if (seen.insert(name).second) return true;
    duplicates_.Add(place, "given twice");
    return false;
  }

  Problems& problems_;
  Problems& duplicates_;
  ValueBuilder builder_;
  int depth_ = 0;
  std::string key_;
  ListFile* list_ = nullptr;  // the list being read
  std::size_t listIndex_ = 0;
  bool inTails_ = false;
  bool memberFirst_ = false;  // the member of the document being read is not given twice
  const TextInPlace* stream_ = nullptr;
  std::list<std::string> keptTexts_;
  bool notUtf8_ = false;
  std::size_t nesting_ = 0;
  bool tooDeep_ = false;
  std::set<std::string> members_, tailNames_;

  std::optional<Json> format_;
  std::optional<Json> counts_;
  std::optional<Bytes> config_;
  bool configGiven_ = false;
  std::array<ListFile, BoardFileKinds.size()> lists_;
  std::array<std::optional<std::string_view>, BoardFileKinds.size()> tails_;
  std::array<bool, BoardFileKinds.size()> tailKept_{};
};

void DocumentReader::StartMember(const Json& container) {
  const bool first = memberFirst_ = FirstTime(members_, key_, "document, " + key_);
  const std::optional<std::size_t> file = FileOf(key_);
  if (first && file && *file != 0 && container.is_array()) {
    listIndex_ = *file;
    list_ = &lists_[*file];
    list_->present = true;
  } else if (first && key_ == TailsMember && container.is_object()) {
    inTails_ = true;
  }
}

void DocumentReader::Whole(Json value) {
  if (depth_ == 2 && list_) return Entry(std::move(value));
  if (depth_ == 2 && inTails_) {
    if (FirstTime(tailNames_, key_, std::string(TailsMember) + ", " + key_)) TailOf(key_, value);
    return;
  }
  if (memberFirst_) Member(key_, std::move(value));
}

void DocumentReader::Member(const std::string& name, Json value) {
  const std::optional<std::size_t> file = FileOf(name);
  if (name == "format") {
    // Named at once, so that problems come in the document's order.
    if (value != std::string(DocumentFormat) && value != std::string(FirstDocumentFormat)) {
      problems_.Add("format", (value.is_string() ? Quoted(value.get<std::string>()) : Described(value)) +
                                  ", expected " + Quoted(DocumentFormat) + " or " + Quoted(FirstDocumentFormat));
    }
    format_ = std::move(value);
  } else if (name == RecordCountsMember) {
    ReportDuplicates(std::string(RecordCountsMember));
    counts_ = std::move(value);
  } else if (file == SystemConfigFile.position) {
    const std::string place(BoardFileKinds[SystemConfigFile.position].place);
    configGiven_ = true;
    ReportDuplicates(place);
    config_ = ImportRecord<ConfigRecord>(value, place, problems_);
  } else if (file) {
    lists_[*file].present = true;
    problems_.Add(std::string(BoardFileKinds[*file].place), "expected a list of records, found " + Described(value));
  } else if (name == TailsMember) {
    problems_.Add(std::string(TailsMember), "expected an object, found " + Described(value));
  } else {
    problems_.Add("document, " + name, "no such field");
  }
}

void DocumentReader::Entry(Json value) {
  const BoardFileKind& kind = BoardFileKinds[listIndex_];
  const std::size_t entry = ++list_->entries;
  const std::size_t room = list_->room;
  if (entry > room || !value.is_object()) {
    ReportDuplicates(PlaceOfEntry(kind, entry));
    // EndList names a list that is too long.
    if (entry <= room) {
      problems_.Add(PlaceOfEntry(kind, entry), "expected an object of fields, found " + Described(value));
    }
    return;
  }
  long long number = static_cast<long long>(entry);
  if (const auto member = value.find(std::string(NumberMember)); member != value.end()) {
    const std::optional<long long> given = StoredInteger(*member, Meaning::Plain, 1, static_cast<long long>(room),
                                                         PlaceOfEntry(kind, entry) + ", number", problems_);
    value.erase(member);
    if (!given) {
      ReportDuplicates(PlaceOfEntry(kind, entry));
      return;
    }
    number = *given;
  } else {
    list_->unnumbered.push_back(entry);
  }
  const std::string place = PlaceOfRecord(kind, number);
  ReportDuplicates(place);
  std::optional<Bytes> bytes;
  ForEachFile([&](auto shape, const BoardFileKind&, std::size_t index) {
    if (index == listIndex_) bytes = ImportRecord<typename decltype(shape)::RecordType>(value, place, problems_);
  });
  for (const ListedRecord& earlier : list_->records) {
    if (earlier.number == number) {
      problems_.Add(place, "given twice, as entries " + std::to_string(earlier.entry) + " and " +
                               std::to_string(entry) + " of the list");
      return;
    }
  }
  list_->records.push_back({entry, number, bytes.value_or(Bytes{})});
}

void DocumentReader::EndList() {
  const std::size_t room = list_->room;
  if (list_->entries > room) {
    problems_.Add(std::string(BoardFileKinds[listIndex_].place),
                  std::to_string(list_->entries) + " records, at most " + std::to_string(room));
  }
}

void DocumentReader::Tail(std::string_view hex, bool decoded, bool isHex) {
  const std::string place = std::string(TailsMember) + ", " + key_;
  if (!FirstTime(tailNames_, key_, place)) return;
  const std::optional<std::size_t> file = FileOf(key_);
  if (!file) {
    problems_.Add(place, "no such field");
    return;
  }
  if (hex.size() > 2 * MaxBoardFileSize) {
    problems_.Add(place, std::to_string(hex.size() / 2) + " bytes, at most " + std::to_string(MaxBoardFileSize));
  } else if (!isHex) {
    problems_.Add(place, "expected hexadecimal bytes, two digits each");
  }
  // The text is read again when the file is written. One decoded from
  // escapes is kept as it is now: its stretch of the document may come
  // back as it was.
  tailKept_[*file] = decoded;
  tails_[*file] = decoded ? keptTexts_.emplace_back(hex) : hex;
}

void DocumentReader::TailOf(const std::string& name, const Json& value) {
  const std::string place = std::string(TailsMember) + ", " + name;
  if (!FileOf(name)) {
    problems_.Add(place, "no such field");
  } else {
    problems_.Add(place, "expected hexadecimal bytes, found " + Described(value));
    tails_[*FileOf(name)] = std::string_view();
  }
}

void DocumentReader::Finish(ImportedDocument& document) {
  ImportedFiles& files = document.files;
  document.keptTexts = std::move(keptTexts_);
  if (!format_) problems_.Add("document, format", "missing");
  const bool numbered = !format_ || *format_ != std::string(FirstDocumentFormat);

  // recordCounts: for each list's file, how many records it holds.
  std::array<std::optional<long long>, BoardFileKinds.size()> counts;
  if (counts_ && !counts_->is_object()) {
    problems_.Add(std::string(RecordCountsMember), "expected an object, found " + Described(*counts_));
  } else if (counts_) {
    ObjectReader reader(*counts_, std::string(RecordCountsMember), problems_);
    ForEachFile([&](auto shape, const BoardFileKind& kind, std::size_t index) {
      if (shape.single) return;
      const std::string section(kind.section);
      if (const Json* count = reader.Optional(section)) {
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
    ImportedFile file{std::move(*bytes), tails_[index].value_or(std::string_view()), !tailKept_[index]};
    if (file.Size() > MaxBoardFileSize) {
      problems_.Add(std::string(kind.place), "the file would be " + std::to_string(file.Size()) + " bytes, at most " +
                                                 std::to_string(MaxBoardFileSize));
    }
    files[index] = std::move(file);
  });
}

// "line 3, column 7" of the character at `offset` of `text`.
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
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Why the text of `size` bytes is not one JSON document, as the reader that
// read it up to `end` found; nothing when it is one, or when it is no object
// (which the reader has named itself). `original` gives the text as it was
// before the reader changed it (it decodes each text in place), to name the
// place; it is asked for only here.
std::optional<std::string> NotADocument(std::size_t size, const std::function<std::string_view()>& original,
                                        const rapidjson::ParseResult& parsed, std::size_t end,
                                        const DocumentReader& reader) {
  if (!parsed.IsError() && end == size) return std::nullopt;
  if (parsed.IsError() && parsed.Code() == rapidjson::kParseErrorTermination && !reader.StoppedByNesting() &&
      !reader.StoppedByEncoding()) {
    return std::nullopt;
  }
  const std::string_view text = original();
  const auto at = [&](std::size_t offset, std::string_view what) {
    return "not a JSON document: " + LineAndColumn(text, offset) + ": " + std::string(what);
  };
  if (parsed.IsError() && reader.StoppedByNesting()) {
    // Named at the bracket, which the reader has taken already.
    return at(parsed.Offset() - 1, "lists and objects nested more than " + std::to_string(MaxNesting) + " deep");
  }
  if (parsed.IsError() && reader.StoppedByEncoding()) {
    return at(parsed.Offset(), rapidjson::GetParseError_En(rapidjson::kParseErrorStringInvalidEncoding));
  }
  // The reader takes a NUL byte for the end of the text: it stops at the
  // first one, and where it failed there, the NUL byte is the problem.
  const bool atNul = end < text.size() && text[end] == '\0';
  if (parsed.IsError() && atNul) return at(end, "a NUL byte within the document");
  if (parsed.IsError()) return at(parsed.Offset(), rapidjson::GetParseError_En(parsed.Code()));
  // Only white space may follow the document, and a NUL byte is none.
  return at(end, "a NUL byte after the document");
}

}  // namespace

ImportedDocument ReadDocumentInPlace(std::span<char> text,
                                     const std::function<void(const char* from, const char* to)>& done,
                                     const std::function<std::string_view()>& original) {
  ImportedDocument result;
  Problems problems, duplicates;
  DocumentReader reader(problems, duplicates);
  rapidjson::Reader parser;
  // Read in place: each text is taken where it stands, never copied piece
  // by piece, and the reader needs no stack of its own. It stops at the
  // zero byte after the text.
  TextInPlace stream(text.data(), done);
  reader.Track(&stream);
  const rapidjson::ParseResult parsed = parser.Parse<rapidjson::kParseInsituFlag>(stream, reader);
  if (const std::optional<std::string> problem = NotADocument(text.size(), original, parsed, stream.Tell(), reader)) {
    result.problems.push_back(*problem);
    return result;
  }
  if (parsed.IsError()) {
    result.problems = problems.Lines();  // the document is no object
    return result;
  }
  if (!duplicates.Empty()) {
    result.problems = duplicates.Lines();
    return result;
  }
  reader.Finish(result);
  if (std::none_of(result.files.begin(), result.files.end(), [](const auto& file) { return file.has_value(); }) &&
      problems.Empty()) {
    problems.Add("document", "describes no configuration file");
  }
  result.problems = problems.Lines();
  if (!result.problems.empty()) result.files = {};
  return result;
}

bool ImportedFile::Write(const std::function<bool(std::span<const std::uint8_t>)>& write,
                         const std::function<void(const char* from, const char* to)>& done) const {
  if (!records.empty() && !write(records)) return false;
  // In pieces, so that the bytes never sit in memory whole.
  constexpr std::size_t PieceDigits = 64 * 1024;
  for (std::size_t at = 0; at < tailHex.size(); at += PieceDigits) {
    const std::string_view piece = tailHex.substr(at, PieceDigits);
    const std::optional<Bytes> bytes = BytesOfHex(piece);
    if (!bytes || !write(*bytes)) return false;
    if (tailInText) done(piece.data(), piece.data() + piece.size());
  }
  return true;
}

ImportedBoard ImportDocument(const std::string& text) {
  std::string copy(text.size() + 1, '\0');
  std::copy(text.begin(), text.end(), copy.begin());
  // What the reader is done with comes back as it was, as a mapped file's
  // pages do.
  const auto done = [&](const char* from, const char* to) {
    const auto at = static_cast<std::size_t>(from - copy.data());
    std::copy_n(text.data() + at, to - from, copy.data() + at);
  };
  const ImportedDocument read =
      ReadDocumentInPlace(std::span(copy.data(), text.size()), done, [&] { return std::string_view(text); });
  ImportedBoard result;
  result.problems = read.problems;
  for (std::size_t i = 0; i < read.files.size(); ++i) {
    if (!read.files[i]) continue;
    Bytes& bytes = result.board[i].emplace();
    read.files[i]->Write(
        [&](std::span<const std::uint8_t> piece) {
          bytes.insert(bytes.end(), piece.begin(), piece.end());
          return true;
        },
        done);
  }
  return result;
}

}  // namespace qbbs
