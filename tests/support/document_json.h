// The tests read qbbsconf's JSON with a library of their own, nlohmann-json,
// not the RapidJSON that qbbsconf reads it with, so that a misreading of
// one library's cannot hide in both the program and its checks.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>

#include <nlohmann/json.hpp>

#include "qbbsconf/document/document_schema.h"
#include "qbbsconf/document/document_writer.h"
#include "qbbsconf/document/json_tree.h"
#include "qbbsconf/document/record_export.h"

namespace qbbs::test {

// Objects keep their members in the order of the text.
using Json = nlohmann::ordered_json;

// The text written for one value or record, read back as a tree: the
// fields of a record checked on their own.
inline Json WrittenValue(const std::function<void(DocumentWriter&)>& write) {
  std::string text;
  DocumentWriter out([&](std::string_view piece) {
    text.append(piece);
    return true;
  });
  write(out);
  out.Finish();
  return Json::parse(text);
}

template <class Record>
Json ExportedRecord(std::span<const std::uint8_t> bytes) {
  return WrittenValue([&](DocumentWriter& out) { ExportRecord<Record>(out, bytes); });
}

inline Json IntegerValue(const Meaning& meaning, long long value) {
  return WrittenValue([&](DocumentWriter& out) { WriteInteger(out, meaning, value); });
}

// A value as qbbsconf reads it, from its text or from the tests' tree.
class ReadValue {
 public:
  explicit ReadValue(std::string text) : tree_(ReadJsonTree(std::move(text))) {}
  operator const JsonValue&() const { return tree_->root; }

 private:
  std::unique_ptr<JsonTree> tree_;
};
inline ReadValue Read(const std::string& text) { return ReadValue(text); }
inline ReadValue Read(const Json& value) { return ReadValue(value.dump()); }

inline Json DocumentSchema() { return Json::parse(DocumentSchemaText()); }

}  // namespace qbbs::test
