// Arbitrary bytes as an archive: the reader must end on every input within
// its limits, and whatever boards it gives must hold files a document can
// describe.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "qbbsconf/archive/archive_reader.h"
#include "qbbsconf/document/board_document.h"
#include "qbbsconf/document/document_export.h"

// A member may declare a dictionary of gigabytes: the reader's own heap
// limit stops such a decoder after its first step, and the dictionary is
// never touched. libFuzzer would stop the run at the allocation itself
// (its malloc limit is the RSS limit), so that limit is lifted for this
// target.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static std::vector<char*> arguments(*argv, *argv + *argc);
  static char noMallocLimit[] = "-malloc_limit_mb=1048576";
  arguments.insert(arguments.begin() + 1, noMallocLimit);
  arguments.push_back(nullptr);
  *argc += 1;
  *argv = arguments.data();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const qbbs::ArchiveContents contents = qbbs::ReadArchiveBytes({data, size});
  if (!contents.isArchive && (!contents.boards.empty() || !contents.failure.empty())) std::abort();
  if (!contents.failure.empty() && !contents.boards.empty()) std::abort();
  for (const qbbs::ArchivedBoard& board : contents.boards) {
    if (board.inside.empty() || board.inside.size() > qbbs::MaxArchiveNesting) std::abort();
    bool any = false;
    for (std::size_t i = 0; i < board.board.size(); ++i) {
      if (board.board[i].has_value() != !board.members[i].empty()) std::abort();
      if (board.board[i] && board.board[i]->size() > qbbs::MaxBoardFileSize) std::abort();
      any = any || board.board[i].has_value();
    }
    if (!any) std::abort();
    if (qbbs::OneLineDocument(board.board).empty()) std::abort();
  }
  return 0;
}
