// Archives of the boards' era for the bench: ZIPs shrunk and imploded by the
// tests' own encoders, and Deflate64 ZIPs, ARJ, ARC and LHA archives packed
// by the real archivers where they are installed; and the members put in
// them, built from field values.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace qbbs::bench {

using Bytes = std::vector<std::uint8_t>;

enum class EraKind {
  Shrunk,
  Imploded8k3,  // 8 KiB window, three trees
  Imploded4k2,  // 4 KiB window, two trees
  Deflate64,
  ArjMethod1,
  ArjMethod2,
  ArjMethod3,
  ArjMethod4,
  ArcCrunched,  // arc's own choice of method
  ArcSquashed,
  Lha,
};

struct EraKindInfo {
  EraKind kind;
  const char* name;    // "zip shrink", "arj -m1", ...
  const char* suffix;  // ".zip", ".arj", ...
  const char* packer;  // the archiver run, or "" for the tests' encoders
};

std::span<const EraKindInfo> EraKinds();
const EraKindInfo& InfoOf(EraKind kind);

struct EraFile {
  std::string path;  // '/' between folders; ARC takes no folders
  Bytes bytes;
};

// Packs `files` as `kind` into `archive`; empty when it is written, else why
// not ("no arj on the PATH", "arj failed").
std::string WriteEraArchive(EraKind kind, const std::vector<EraFile>& files, const std::filesystem::path& archive);

// The largest board a document describes: each of its four files 1 MiB, the
// demo board's file repeated.
std::vector<EraFile> LargestBoardFiles();
// 1 MiB of file areas whose names, folders and security levels all differ.
std::vector<EraFile> VariedAreaFiles();
// The demo board with a README beside it, in the folder `folder` ("" or
// ending in '/').
std::vector<EraFile> DemoBoardIn(const std::string& folder);

}  // namespace qbbs::bench
