/*
 * Builds the file area list as a table of 200 slots and fills only some of them. The Area helper
 * supplies the usual settings of a slot, single fields are then changed where an area differs, and
 * FileAreaFileBytes turns the table into bytes. A change has to follow the Area call for its slot,
 * because that assignment replaces the whole entry.
 */
#include <string>
#include <utility>

#include "examples/generator/demo_board.h"
#include "examples/generator/file_area_file.h"

namespace qbbs::build {
namespace {

// Flags not named in these three blocks stay 0.
constexpr SecurityFields NewUsers{.level = 10};
constexpr SecurityFields Members{.level = 50, .flagsA = 0x01};
constexpr SecurityFields Sysop{.level = 255, .flagsA = 0xFF, .flagsD = 0x80};

// An area whose files and list live in their own folder below C:\QBBS\FILES.
FileAreaFields Area(std::string name, const std::string& folder, SecurityFields download) {
  return {.areaName = std::move(name),
          .filePath = "C:\\QBBS\\FILES\\" + folder + "\\",
          .listPath = "C:\\QBBS\\FILES\\" + folder + "\\FILES.BBS",
          .download = download,
          .search = download,
          .fileTemplate = NewUsers};
}

}  // namespace

// Area numbers are the positions in the file, from 1; the slots between
// the areas stay unused.
Bytes DemoFileAreaFile() {
  // Untouched slots have an empty name but still take a full record, so the file is 200 * 234 =
  // 46800 bytes.
  std::vector<FileAreaFields> areas(200);
  areas[0] = Area("New Uploads (awaiting sysop check)", "UPLOADS", Sysop);
  areas[0].allowUploads = 1;
  // Lowers searching to level 10 while downloading stays at the Sysop block.
  areas[0].search = NewUsers;
  areas[1] = Area("Sysop Utilities", "SYSOP", Sysop);
  areas[2] = Area("QuickBBS 2.75 Add-ons and Utilities", "QBBSUTIL", NewUsers);
  areas[3] = Area("Archivers: PKZIP, ARJ, LHA, ZOO", "ARCHIVE", NewUsers);
  areas[3].ignoreKFileRatio = 1;
  areas[4] = Area("Communication Programs", "COMM", NewUsers);
  areas[6] = Area("Disk and File Utilities", "DISKUTIL", Members);
  areas[7] = Area("Programming: Pascal, C and Assembler", "PROGRAM", Members);
  areas[9] = Area("Games", "GAMES", Members);
  areas[9].allowUploads = 1;
  areas[19] = Area("FidoNet Nodelists", "NODELIST", NewUsers);
  areas[19].ignoreRatios = 1;
  areas[19].ignoreKFileRatio = 1;
  areas[49] = Area("Text Files and Magazines", "TEXT", NewUsers);
  areas[99] = Area("CD-ROM: Shareware Collection Vol. 3", "CDROM", Members);
  // Only the files are on E:, while the list stays on C:.
  areas[99].filePath = "E:\\";
  areas[99].listPath = "C:\\QBBS\\FILES\\CDROM\\FILES.BBS";
  // Replaces the whole download block, so searching keeps the level 50 of Members.
  areas[99].download = {.level = 100, .flagsA = 0x01, .flagsB = 0x04};
  areas[199] = Area("Sysop Archive", "OLDFILES", Sysop);
  areas[199].fileTemplate = Sysop;
  return FileAreaFileBytes(areas);
}

}  // namespace qbbs::build
