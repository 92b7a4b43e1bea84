// The JSON Schema (draft 2020-12) of the document that export writes and
// import reads, made from DocumentMembers: every member with the form,
// range and length that import checks, no member beyond them.
#pragma once

#include <string>

namespace qbbs {

// The schema's text: the same bytes on every run, ending with a line end.
std::string DocumentSchemaText();

}  // namespace qbbs
