// What `find` takes beside its paths: how many processes read at once
// (-j N) and which part of the walk to give (--shard K/N).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qbbs {

inline constexpr unsigned MaxFindJobs = 256;
inline constexpr std::uint64_t MaxShards = 1000000;

// The K-th of N parts of a walk.
struct Shard {
  std::uint64_t part = 1;   // K, from 1
  std::uint64_t parts = 1;  // N
};

struct FindOptions {
  unsigned jobs = 0;  // 0: one for each processor this process may run on
  std::optional<Shard> shard{};
};

// The N of -j N: a whole number from 1 to MaxFindJobs; nothing for any
// other text.
std::optional<unsigned> FindJobsOf(std::string_view text);

// The K/N of --shard K/N, whole numbers with 1 <= K <= N <= MaxShards;
// nothing for any other text.
std::optional<Shard> ShardOf(std::string_view text);

// The part, from 1, of `parts` that the entry `name` (the name of an
// entry of a folder given, "." for that folder's own board, or the last
// name of a file given) belongs to: its 64-bit FNV-1a hash over the name's
// bytes, modulo `parts`, plus 1. The same on every machine, whatever order
// its folders list their entries in.
std::uint64_t PartOf(std::string_view name, std::uint64_t parts);

}  // namespace qbbs
