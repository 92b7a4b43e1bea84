// The processors this process may run on, as its affinity says (what
// taskset or a container's limit leaves it), lowest first. Linux only.
#pragma once

#include <vector>

namespace qbbs::test {

std::vector<int> AllowedProcessors();

}  // namespace qbbs::test
