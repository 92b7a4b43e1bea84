// Runs the configuration report sections on bytes built from field values.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "config_file.h"
#include "config_record.h"
#include "config_sections.h"
#include "record_source.h"
#include "report_lines.h"
#include "text_stream.h"

namespace qbbs::test {

inline ConfigRecord Decoded(const build::Bytes& bytes) {
  MemoryRecords source(bytes);
  std::optional<ConfigRecord> record = ReadConfigRecord(source);
  if (!record) throw std::runtime_error("record not readable");
  return *record;
}

inline ConfigRecord Decoded(const build::ConfigFields& fields) { return Decoded(build::ConfigRecordBytes(fields)); }

// What one section routine writes for `record`.
template <class Section>
std::string SectionText(Section section, const ConfigRecord& record) {
  TextStream report;
  section(report, record);
  return report.Held();
}

inline std::string ReportBody(const build::ConfigFields& fields) {
  return SectionText(WriteConfigSections, Decoded(fields));
}

}  // namespace qbbs::test
