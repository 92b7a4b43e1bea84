// The manual page of the document (section 5), in troff: every member of
// every record with its type, range or length and code names, in the words
// of the document's schema, from which it is written.
#pragma once

#include <string>
#include <string_view>

namespace qbbs {

// `version` is the project's version, which the title line carries.
std::string DocumentManualPage(std::string_view version);

}  // namespace qbbs
