#include "qbbsconf/document/record_export.h"

#include "board/code_tables.h"

namespace qbbs {

void WriteInteger(DocumentWriter& out, const Meaning& meaning, long long value) {
  switch (meaning.kind) {
    case Meaning::Kind::Plain:
      break;
    case Meaning::Kind::Boolean:
      if (value == 0 || value == 1) return out.Boolean(value == 1);
      break;
    case Meaning::Kind::Code:
      if (value >= 0 && static_cast<std::size_t>(value) < meaning.codeNames.size()) {
        return out.Text(meaning.codeNames[static_cast<std::size_t>(value)]);
      }
      break;
    case Meaning::Kind::Days:
      out.OpenList(true);
      for (int bit = 0; bit < 8; ++bit) {
        if (value & (1 << bit)) out.Text(DayNames[bit]);
      }
      return out.Close();
    case Meaning::Kind::Flags:
      return out.Text(FlagBitsText(static_cast<std::uint8_t>(value)).View());
  }
  out.Integer(value);
}

}  // namespace qbbs
