// The line tables' building blocks: a field's path finds its place among
// the record's shown fields, in layout order, into nested layouts and the
// numbered blocks of a list; and the words of a label as the document's
// descriptions give them.
#include "report/field_lines.h"

#include <string>

#include <gtest/gtest.h>

#include "board/config_record.h"
#include "board/msg_area_record.h"

namespace qbbs {
namespace {

TEST(FieldPlace, CountsTheShownFieldsInLayoutOrder) {
  // areaName, mailType, messageStatus, combined, aliases, akaAddress,
  // originLine, allowDelete, maxMessages, daysKeepReceived, daysKeepOld,
  // then four blocks of level and flags A to D.
  EXPECT_EQ(FieldPlace<MsgAreaRecord>("areaName"), 0u);
  EXPECT_EQ(FieldPlace<MsgAreaRecord>("originLine"), 6u);
  EXPECT_EQ(FieldPlace<MsgAreaRecord>("daysKeepOld"), 10u);
  EXPECT_EQ(FieldPlace<MsgAreaRecord>("security1.level"), 11u);
  EXPECT_EQ(FieldPlace<MsgAreaRecord>("security2.flagsB"), 18u);
  EXPECT_EQ(FieldPlace<MsgAreaRecord>("security4.flagsD"), 30u);
  EXPECT_EQ(FieldCount<MsgAreaRecord>(), 31u);
  EXPECT_EQ(FieldPlace<MsgAreaRecord>("security2", "flagsB"), 18u);
}

TEST(FieldPlace, TellsApartNestedBlocksOfTheSameLayout) {
  EXPECT_EQ(FieldPlace<ConfigRecord>("newUserSecurity.flagsA") + 5,
            FieldPlace<ConfigRecord>("minNewUserSecurity.flagsA"));
  EXPECT_LT(FieldPlace<ConfigRecord>("matrixPoint"), FieldPlace<ConfigRecord>("newUserSecurity.level"));
  EXPECT_EQ(FieldPlace<ConfigRecord>("extraSpace") + 1, FieldCount<ConfigRecord>());
}

TEST(LabelWords, LeaveOutTheAligningSpacesAndTheColon) {
  struct Case {
    const char* label;
    const char* words;
  };
  for (const Case& c :
       std::initializer_list<Case>{{"   Com Port                     : ", "Com Port"},
                                   {"   Modem Initialisation Responce: ", "Modem Initialisation Responce"},
                                   {"   Editor Command String    ", "Editor Command String"},
                                   {"  Origin line : ", "Origin line"}}) {
    EXPECT_EQ(LabelWords(c.label), c.words);
  }
}

TEST(ContinuedLabelWords, ContinueTheLabelAboveAfterItsDash) {
  EXPECT_EQ(ContinuedLabelWords("   Sysop flags    - A flag       : ", "                    C flag       : "),
            "Sysop flags    - C flag");
  EXPECT_EQ(ContinuedLabelWords("   D/l     flags  - A flag   : ", "                    B flag   : "),
            "D/l     flags  - B flag");
  // A label no further in, or under a label without a dash there, is its own.
  EXPECT_EQ(ContinuedLabelWords("   Dial String                   : ", "   Dial Suffix                   : "),
            "Dial Suffix");
  EXPECT_EQ(ContinuedLabelWords("   Sysop Name                    : ", "                    B flag       : "),
            "B flag");
}

TEST(AddLabels, GiveTheLinesUnderALabelItsWordsFirst) {
  static constexpr FieldLine<ConfigRecord> lines[] = {
      {"   Members Security              : ", "memberLevel"},
      {"   Members flags  - A flag       : ", "memberFlagsA"},
      {"                    B flag       : ", "memberFlagsB"},
      {"   Long Distance                 : ", "longDistance"},
  };
  std::vector<FieldLabel> labels;
  AddLabels<ConfigRecord>(lines, labels);
  ASSERT_EQ(labels.size(), 4u);
  EXPECT_EQ(labels[0].words, "Members Security");
  EXPECT_EQ(labels[1].words, "Members flags  - A flag");
  EXPECT_EQ(labels[2].path, "memberFlagsB");
  EXPECT_EQ(labels[2].words, "Members flags  - B flag");
  EXPECT_EQ(labels[3].words, "Long Distance");
}

}  // namespace
}  // namespace qbbs
