// Everything EVNTDUMP writes once its files are found: the banners, the event
// table of EVENTCFG.DAT, opened after the banners and read record by record,
// and the report's closing empty line.
#pragma once

namespace qbbs {

class RecordSource;
class TextStream;

// Opens EVENTCFG.DAT at the point of the run where the report reaches it.
class EventFileOpener {
 public:
  // The open file, which stays open after the report; nullptr when it
  // cannot be opened.
  virtual RecordSource* OpenEvents() = 0;

 protected:
  ~EventFileOpener() = default;
};

// From the report's first empty line to its closing empty line; the
// display's empty line below the banner comes between the open and the
// table. Returns false as soon as EVENTCFG.DAT cannot be opened or one of
// its records cannot be read, having written nothing after the banners and
// the rows before it; the streams are closed by the caller.
bool WriteEvntdumpReport(TextStream& console, TextStream& screen, TextStream& report, EventFileOpener& events);

}  // namespace qbbs
