// One file area of FILECFG.DAT.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board/field_meaning.h"
#include "board/record_layout.h"

namespace qbbs {

// Written out by hand and checked against the layout below: three texts of 67 bytes, three
// switches, three security blocks of 6 bytes and 12 skipped bytes give 201 + 3 + 18 + 12 = 234.
inline constexpr std::size_t FileAreaRecordSize = 234;
// FileAreaFile takes this as the number of records read, so the last one starts at byte 199 * 234
// = 46566.
inline constexpr int MaxFileAreas = 200;

struct FileAreaRecord {
  CountedString<66> areaName;  // empty for an area slot not in use
  CountedString<66> filePath;
  CountedString<66> listPath;
  std::uint8_t allowUploads = 0;
  std::uint8_t ignoreKFileRatio = 0;
  std::uint8_t ignoreRatios = 0;
  SecurityBlock downloadSecurity;
  SecurityBlock searchSecurity;
  SecurityBlock templateSecurity;
};

template <class Visitor>
constexpr void Layout(Visitor& v, FileAreaRecord& r) {
  v.Field("areaName", r.areaName);
  v.Field("filePath", r.filePath);
  v.Field("listPath", r.listPath);
  v.Field("allowUploads", r.allowUploads, Meaning::Boolean);
  v.Field("ignoreKFileRatio", r.ignoreKFileRatio, Meaning::Boolean);
  v.Field("ignoreRatios", r.ignoreRatios, Meaning::Boolean);
  v.Field("downloadSecurity", r.downloadSecurity);
  v.Field("searchSecurity", r.searchSecurity);
  v.Field("templateSecurity", r.templateSecurity);
  // Skipped bytes still count towards the record size by which ForEachRecord steps; without them
  // record 2 would be read from byte 222 instead of 234.
  v.Skip(12);  // bytes 222 to 233 are not shown
}
static_assert(LayoutOffset<FileAreaRecord>("filePath") == 67);
static_assert(LayoutOffset<FileAreaRecord>("listPath") == 134);
static_assert(LayoutOffset<FileAreaRecord>("allowUploads") == 201);
static_assert(LayoutOffset<FileAreaRecord>("downloadSecurity") == 204);
static_assert(LayoutSize<FileAreaRecord>() == FileAreaRecordSize);

}  // namespace qbbs
