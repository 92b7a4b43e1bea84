// The programs that the write-failure, hostile start-up and sparse-file
// tests and the benchmark run, one row each.
#pragma once

#include <cstddef>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace qbbs::test {

struct ProgramCase {
  std::string program;
  std::string reportName;
  // The configuration file the report body reads record by record, the
  // size of its records and how many of them a complete run reads.
  std::string recordFile;
  std::size_t recordSize;
  int recordsRead;
  // Writes a small board (every configuration file the program needs, from
  // field values) into `folder`; its report is a few hundred bytes to a
  // few kilobytes.
  void (*layOutBoard)(const std::filesystem::path& folder);
};

const std::vector<ProgramCase>& ProgramCases();

inline std::ostream& operator<<(std::ostream& out, const ProgramCase& c) { return out << c.program; }

}  // namespace qbbs::test
