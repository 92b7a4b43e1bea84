// How `find` writes a name that is not UTF-8, which a JSON text cannot
// hold, so that `export` takes it back: bytes in %HH, and '%' itself so,
// that no two names are written alike.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qbbs {

// `bytes` with each byte that is not part of a valid UTF-8 sequence, and
// each '%', written as '%' and two capital hexadecimal digits ("caf%E9",
// "100%25 caf%E9", "caf%25E9" for a name that is UTF-8 and holds "%E9");
// any other bytes as they are.
std::string LocationText(std::string_view bytes);

// `text` with each '%' and two hexadecimal digits (in either case) taken
// back to the byte they give; nothing when it holds no such triple.
std::optional<std::string> LocationBytes(std::string_view text);

}  // namespace qbbs
