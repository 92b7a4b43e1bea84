// `qbbsconf find PATH...`: every board in the folders under the paths and in
// the archives there, one JSON line each, in byte order of their paths.
#pragma once

#include <string>
#include <vector>

#include "qbbsconf/find_options.h"
#include "qbbsconf/messages.h"

namespace qbbs {

// Writes one JSON line on `output` for each board in the folders
// and archives under `paths` (of the part `options.shard` only, where it is
// set), reading up to `options.jobs` of them at once: the same lines, in
// the same order, as one at a time. Returns the exit status: 0 when
// everything was looked at, 1 when anything was skipped (each named on
// standard error) or the output could not be written.
int FindBoards(const std::vector<std::string>& paths, const FindOptions& options, const StandardOutput& output);

}  // namespace qbbs
