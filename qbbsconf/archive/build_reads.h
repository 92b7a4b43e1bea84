// How a message says that this build of qbbsconf leaves out a format or a
// method that qbbsconf reads where its library is linked: the one wording,
// which names the Windows build, where no such library is at hand, by name.
#pragma once

#include <string_view>

namespace qbbs {

inline constexpr std::string_view NotReadByThisBuild =
#ifdef _WIN32
    "which the Windows build of qbbsconf does not read";
#else
    "which this build of qbbsconf does not read";
#endif

}  // namespace qbbs
