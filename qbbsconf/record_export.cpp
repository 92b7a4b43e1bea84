#include "qbbsconf/record_export.h"

#include "board/code_tables.h"

namespace qbbs {

Json IntegerValue(const FieldMeaning* meaning, long long value) {
  if (!meaning) return value;
  switch (meaning->meaning) {
    case Meaning::Boolean:
      if (value == 0 || value == 1) return value == 1;
      return value;
    case Meaning::Code:
      if (value >= 0 && static_cast<std::size_t>(value) < meaning->codeTexts.size()) {
        return std::string(CodeName(meaning->codeTexts[static_cast<std::size_t>(value)]));
      }
      return value;
    case Meaning::Days: {
      Json days = Json::array();
      for (int bit = 0; bit < 8; ++bit) {
        if (value & (1 << bit)) days.push_back(std::string(DayNames[bit]));
      }
      return days;
    }
  }
  return value;
}

}  // namespace qbbs
