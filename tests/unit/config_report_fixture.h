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
  section(record, report);
  return report.Held();
}

inline std::string ReportBody(const build::ConfigFields& fields) {
  return SectionText(WriteConfigSections, Decoded(fields));
}

// Every line ends with CR LF.
inline std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The lines of a text, each without its CR LF.
inline std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  if (start != text.size()) lines.push_back(text.substr(start));
  return lines;
}

}  // namespace qbbs::test
