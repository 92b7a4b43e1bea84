// Everything FILEDUMP writes once QUICKCFG.DAT is open: the banners, the
// area blocks of FILECFG.DAT, opened after the banners and read record by
// record, and the closing and thank-you lines.
#pragma once

namespace qbbs {

class RecordSource;
class TextStream;

// Opens FILECFG.DAT at the point of the run where the report reaches it.
class FileAreaOpener {
 public:
  // The open file, which stays open after the report; nullptr when it
  // cannot be opened.
  virtual RecordSource* OpenFileAreas() = 0;

 protected:
  ~FileAreaOpener() = default;
};

// From the report's first empty line to the console's last line. Returns
// false as soon as FILECFG.DAT cannot be opened or one of its records cannot
// be read, having written nothing after the banners and the blocks before
// it; the streams and the file are closed by the caller.
bool WriteFiledumpReport(TextStream& console, TextStream& report, FileAreaOpener& areas);

}  // namespace qbbs
