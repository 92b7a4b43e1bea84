// Everything CONFDUMP writes once its record is read: the screen banner, the
// report with its banner and nine sections, and the thank-you lines.
#pragma once

#include "board/config_record.h"

namespace qbbs {

class TextStream;

// From the first banner line on the console to the console's last empty
// line; the streams are closed by the caller.
void WriteConfdumpReport(TextStream& console, TextStream& report, const ConfigRecord& record);

}  // namespace qbbs
