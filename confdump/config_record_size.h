#pragma once

#include <cstddef>

namespace qbbs {

// The size of the one record of QUICKCFG.DAT; FILEDUMP opens the file with
// it too.
inline constexpr std::size_t ConfigRecordSize = 2084;

}  // namespace qbbs
