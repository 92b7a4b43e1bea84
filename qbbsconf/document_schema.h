// The JSON Schema (draft 2020-12) of the document written by export, built
// from the same record layouts and field meanings that export and import
// use: each member with its type, range or length, code names and forms,
// and a description that the manual page of the document shows too.
#pragma once

#include <string>

#include "qbbsconf/json_values.h"

namespace qbbs {

// The schema as a tree: $defs holds one object schema per file's record
// (systemConfiguration, messageArea, fileArea, event), each member with its
// "description".
Json DocumentSchema();

// The schema's text, indented by two spaces, ending with a line end.
std::string DocumentSchemaText();

}  // namespace qbbs
