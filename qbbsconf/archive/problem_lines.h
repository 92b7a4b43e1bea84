// The lines that name what the reading of an archive left out, as find and
// export give them: one for each member, but one for all the encrypted
// members of an archive, naming the board files among them in byte order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "qbbsconf/archive/archive_reader.h"

namespace qbbs {

// The reason of a member left out for its encryption.
inline constexpr std::string_view EncryptedReason = "encrypted, not read";

// The lines for `problems`, each after the archive's `path`, in the order
// of the problems (the encrypted members of an archive where its first is).
std::vector<std::string> ProblemLines(const std::string& path, const std::vector<MemberProblem>& problems);

}  // namespace qbbs
