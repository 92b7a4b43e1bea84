// FILECFG.DAT from file area field values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "examples/generator/record_builder.h"

namespace qbbs::build {

struct FileAreaFields {
  std::string areaName{};  // empty for an area not in use
  std::string filePath{};
  std::string listPath{};
  std::uint8_t allowUploads = 0;
  std::uint8_t ignoreKFileRatio = 0;
  std::uint8_t ignoreRatios = 0;
  SecurityFields download{};
  SecurityFields search{};
  SecurityFields fileTemplate{};
  std::uint8_t filler = 0;  // every one of bytes 222 to 233, never shown
};

inline constexpr std::size_t FileAreaBytes = 234;

Bytes FileAreaRecordBytes(const FileAreaFields& area);
// One record per entry, in order: entry 0 is file area 1.
Bytes FileAreaFileBytes(const std::vector<FileAreaFields>& areas);

}  // namespace qbbs::build
