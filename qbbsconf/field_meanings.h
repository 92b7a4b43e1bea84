// What the stored integers of each record mean beyond their type: Boolean
// bytes, codes with names and sets of days. An integer field that is not
// listed is a plain number.
#pragma once

#include <span>
#include <string_view>

namespace qbbs {

struct ConfigRecord;
struct MsgAreaRecord;
struct FileAreaRecord;
struct EventRecord;

enum class Meaning {
  Boolean,  // true or false; another stored byte as its number
  Code,     // the name of the code; a code without a name as its number
  Days,     // the names of the days whose bits are set
};

struct FieldMeaning {
  std::string_view field;  // the field's name in its layout
  Meaning meaning;
  // Code: the report texts of the codes in code order; a name is such a
  // text without its trailing spaces.
  std::span<const std::string_view> codeTexts = {};
};

std::span<const FieldMeaning> FieldMeanings(const ConfigRecord*);
std::span<const FieldMeaning> FieldMeanings(const MsgAreaRecord*);
std::span<const FieldMeaning> FieldMeanings(const FileAreaRecord*);
std::span<const FieldMeaning> FieldMeanings(const EventRecord*);

// The meaning of field `name`, or nothing for a plain number.
const FieldMeaning* FindMeaning(std::span<const FieldMeaning> meanings, std::string_view name);

}  // namespace qbbs
