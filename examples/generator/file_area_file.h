// FILECFG.DAT from file area field values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "record_builder.h"

namespace qbbs::build {

// A security level and the flag sets A, B, C and D of one file area.
struct FileAreaSecurity {
  std::uint16_t level = 0;
  std::uint8_t flagsA = 0;
  std::uint8_t flagsB = 0;
  std::uint8_t flagsC = 0;
  std::uint8_t flagsD = 0;
};

struct FileAreaFields {
  std::string areaName{};  // empty for an area not in use
  std::string filePath{};
  std::string listPath{};
  std::uint8_t allowUploads = 0;
  std::uint8_t ignoreKFileRatio = 0;
  std::uint8_t ignoreRatios = 0;
  FileAreaSecurity download{};
  FileAreaSecurity search{};
  FileAreaSecurity fileTemplate{};
  std::uint8_t filler = 0;  // every one of bytes 222 to 233, never shown
};

inline constexpr std::size_t FileAreaBytes = 234;

Bytes FileAreaRecordBytes(const FileAreaFields& area);
// One record per entry, in order: entry 0 is file area 1.
Bytes FileAreaFileBytes(const std::vector<FileAreaFields>& areas);

}  // namespace qbbs::build
