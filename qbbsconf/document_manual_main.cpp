// Writes the manual page of the document on standard output; the build runs
// it to make man/qbbsconf.5.
// usage: qbbsconf_manual VERSION
#include <cstdio>
#include <string>

#include "qbbsconf/document_manual.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string page = qbbs::DocumentManualPage(argv[1]);
  return std::fwrite(page.data(), 1, page.size(), stdout) == page.size() && std::fflush(stdout) == 0 ? 0 : 1;
}
