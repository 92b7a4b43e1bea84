#include "qbbsconf/find_options.h"

#include <charconv>

namespace qbbs {
namespace {

// A whole number written in decimal digits alone, no sign, no space.
std::optional<std::uint64_t> WholeNumber(std::string_view text) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<unsigned> FindJobsOf(std::string_view text) {
  const std::optional<std::uint64_t> jobs = WholeNumber(text);
  if (!jobs || *jobs < 1 || *jobs > MaxFindJobs) return std::nullopt;
  return static_cast<unsigned>(*jobs);
}

std::optional<Shard> ShardOf(std::string_view text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::optional<std::uint64_t> part = WholeNumber(text.substr(0, slash));
  const std::optional<std::uint64_t> parts = WholeNumber(text.substr(slash + 1));
  if (!part || !parts || *part < 1 || *part > *parts || *parts > MaxShards) return std::nullopt;
  return Shard{*part, *parts};
}

std::uint64_t PartOf(std::string_view name, std::uint64_t parts) {
  std::uint64_t hash = 0xcbf29ce484222325;
  for (const char c : name) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3;
  }
  return hash % parts + 1;
}

}  // namespace qbbs
