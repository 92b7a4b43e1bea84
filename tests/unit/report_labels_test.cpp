// The report labels that qbbsconf's schema and manual page give each field,
// read from the report programs' line tables: they are the labels of the
// report lines, and every field a report shows has one.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qbbsconf/document/document_members.h"

namespace qbbs {
namespace {

std::map<std::string, std::pair<std::string, std::string>> LabelsByPath() {
  std::map<std::string, std::pair<std::string, std::string>> labels;
  for (const ReportLabel& label : ReportLabels()) {
    labels[std::string(label.path)] = {std::string(label.program), std::string(label.label)};
  }
  return labels;
}

// The labels as the reports write them, without the spaces that align
// their colons: one line, a name over its value, a flag set under the line
// that names the block, a column of the event table.
TEST(ReportLabels, AreTheLabelsOfTheReportLines) {
  struct Case {
    const char* path;
    const char* program;
    const char* label;
  };
  const Case cases[] = {
      {"systemConfiguration.comPort", "confdump", "Com Port"},
      {"systemConfiguration.modemInitResponse", "confdump", "Modem Initialisation Responce"},
      {"systemConfiguration.editorCommand", "confdump", "Editor Command String"},
      {"systemConfiguration.netmailPath", "confdump", "Netmail directory"},
      {"systemConfiguration.matrixNode", "confdump", "Matrix Addresses"},
      {"systemConfiguration.sysopSecurity.level", "confdump", "Sysop Security Level"},
      {"systemConfiguration.sysopSecurity.flagsC", "confdump", "Sysop flags    - C flag"},
      {"systemConfiguration.memberFlagsB", "confdump", "Members flags  - B flag"},
      {"systemConfiguration.windowColour", "confdump", "Window Color"},
      {"messageAreas.originLine", "maildump", "Origin line"},
      {"messageAreas.daysKeepReceived", "maildump", "Days to keep recieved messages"},
      {"messageAreas.security3.level", "maildump", "Default New User Security"},
      {"messageAreas.security4.flagsD", "maildump", "Default flags  - D flag"},
      {"fileAreas.ignoreRatios", "filedump", "Ignore Ratios in this area"},
      {"fileAreas.templateSecurity.flagsA", "filedump", "Templete flags - A flag"},
      {"fileAreas.downloadSecurity.flagsB", "filedump", "D/l     flags  - B flag"},
      {"events.status", "evntdump", "Status"},
      {"events.time", "evntdump", "Time"},
      {"events.forced", "evntdump", "Forced"},
      {"events.errorLevel", "evntdump", "Errorlevel"},
      {"events.days", "evntdump", "Days:SMTWTFS"},
  };
  const auto labels = LabelsByPath();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ASSERT_TRUE(labels.contains(c.path));
    EXPECT_EQ(labels.at(c.path), std::make_pair(std::string(c.program), std::string(c.label)));
  }
}

// Every field of a record has its label, and nothing that the fields do not
// show has one: the kept bytes, a damaged length, the record number.
void ExpectLabels(const std::vector<DocumentMember>& members, const std::string& path,
                  const std::map<std::string, std::pair<std::string, std::string>>& labels) {
  for (const DocumentMember& member : members) {
    const std::string own = path + "." + member.name;
    if (member.form == DocumentMember::Form::Object) {
      ExpectLabels(member.members, own, labels);
      continue;
    }
    const bool kept = member.form == DocumentMember::Form::Hex || !member.required || member.name == "number";
    EXPECT_EQ(labels.contains(own), !kept) << own;
    EXPECT_EQ(member.label.empty(), kept) << own;
  }
}

TEST(ReportLabels, EveryFieldThatAReportShowsHasOne) {
  const auto labels = LabelsByPath();
  std::size_t records = 0;
  for (const DocumentMember& file : DocumentMembers()) {
    if (file.record.empty()) continue;
    ++records;
    ExpectLabels(file.members, file.name, labels);
  }
  EXPECT_EQ(records, 4u);
}

}  // namespace
}  // namespace qbbs
