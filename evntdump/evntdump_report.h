// Everything EVNTDUMP writes once its files are found and open: the
// banners, the event table of EVENTCFG.DAT, read record by record after the
// banners, and the report's closing empty line.
#pragma once

namespace qbbs {

class RecordSource;
class TextStream;

// From the report's first empty line to its closing empty line; the
// display's empty line below the banner comes before the table. Returns
// false as soon as one of the records of `events` (EVENTCFG.DAT) cannot be
// read, having written nothing after the rows before it; the streams are
// closed by the caller.
bool WriteEvntdumpReport(TextStream& console, TextStream& screen, TextStream& report, RecordSource& events);

}  // namespace qbbs
