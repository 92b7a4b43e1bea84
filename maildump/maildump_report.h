// Everything MAILDUMP writes once MSGCFG.DAT is open: the banners, the area
// blocks read record by record, and the closing lines.
#pragma once

namespace qbbs {

class RecordSource;
class TextStream;

// From the report's first empty line to the report's thank-you line; the
// display's empty line below the body comes before the closing lines. Returns
// false as soon as a record of `areas` cannot be read, having written
// nothing after the blocks before it; the streams are closed by the caller.
bool WriteMaildumpReport(TextStream& console, TextStream& screen, TextStream& report, RecordSource& areas);

}  // namespace qbbs
