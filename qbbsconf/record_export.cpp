#include "qbbsconf/record_export.h"

#include "board/code_tables.h"

namespace qbbs {

Json IntegerValue(const Meaning& meaning, long long value) {
  switch (meaning.kind) {
    case Meaning::Kind::Plain:
      return value;
    case Meaning::Kind::Boolean:
      if (value == 0 || value == 1) return value == 1;
      return value;
    case Meaning::Kind::Code:
      if (value >= 0 && static_cast<std::size_t>(value) < meaning.codeTexts.size()) {
        return std::string(CodeName(meaning.codeTexts[static_cast<std::size_t>(value)]));
      }
      return value;
    case Meaning::Kind::Days: {
      Json days = Json::array();
      for (int bit = 0; bit < 8; ++bit) {
        if (value & (1 << bit)) days.push_back(std::string(DayNames[bit]));
      }
      return days;
    }
    case Meaning::Kind::Flags:
      return std::string(FlagBitsText(static_cast<std::uint8_t>(value)).View());
  }
  return value;
}

}  // namespace qbbs
