// Everything FILEDUMP writes once its files are found and open: the
// banners, the area blocks of FILECFG.DAT, read record by record after the
// banners, and the closing and thank-you lines.
#pragma once

namespace qbbs {

class RecordSource;
class TextStream;

// From the report's first empty line to the console's last line. Returns
// false as soon as one of the records of `areas` (FILECFG.DAT) cannot be
// read, having written nothing after the banners and the blocks before it;
// the streams and the file are closed by the caller.
bool WriteFiledumpReport(TextStream& console, TextStream& report, RecordSource& areas);

}  // namespace qbbs
