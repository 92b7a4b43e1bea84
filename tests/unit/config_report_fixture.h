// Runs the configuration report sections on bytes built from field values.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "board/config_record.h"
#include "common/record_source.h"
#include "common/text_stream.h"
#include "confdump/config_sections.h"
#include "examples/generator/config_file.h"
#include "tests/support/report_lines.h"

namespace qbbs::test {

inline ConfigRecord Decoded(const build::Bytes& bytes) {
  MemoryRecords source(bytes);
  std::optional<ConfigRecord> record = ReadConfigRecord(source);
  if (!record) throw std::runtime_error("record not readable");
  return *record;
}

inline ConfigRecord Decoded(const build::ConfigFields& fields) { return Decoded(build::ConfigRecordBytes(fields)); }

// What one section routine writes for `record`.
inline std::string SectionText(void (*section)(TextStream&, const ConfigRecord&), const ConfigRecord& record) {
  TextStream report;
  section(report, record);
  return report.Held();
}

inline std::string ReportBody(const build::ConfigFields& fields) {
  return SectionText(WriteConfigSections, Decoded(fields));
}

}  // namespace qbbs::test
