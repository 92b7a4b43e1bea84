// libarchive's words for an archive it cannot read, and the line the user
// reads instead where they name a number, no reason at all, or the stand-in
// of a library this build leaves out.
#include "qbbsconf/archive/archive_messages.h"

#include <string>
#include <vector>

#include <archive.h>
#include <gtest/gtest.h>

namespace qbbs {
namespace {

struct MessageCase {
  const char* text;
  int format;
  std::string line;
};

TEST(ArchiveMessages, EachOfLibarchivesWordsGivesTheLineTheUserCanActOn) {
  const std::string unpack = ": unpack it with 7-Zip and name the folder";
  const std::vector<MessageCase> cases = {
      {"Unexpected codec ID: A", ARCHIVE_FORMAT_7ZIP,
       "packed with the ARM64 filter (7z method 0A), which qbbsconf does not read" + unpack},
      {"Unexpected codec ID: 3030501", ARCHIVE_FORMAT_7ZIP,
       "packed with the ARM filter (7z method 03030501), which qbbsconf does not read" + unpack},
      {"Unknown codec ID: 4F71101", ARCHIVE_FORMAT_7ZIP,
       "packed with Zstandard (7z method 04F71101), which qbbsconf does not read" + unpack},
      {"Unknown codec ID: 3F0102030405", ARCHIVE_FORMAT_7ZIP,
       "packed with 7z method 3F0102030405, which qbbsconf does not know" + unpack},
      {"Unexpected codec ID: not a number", ARCHIVE_FORMAT_7ZIP, "Unexpected codec ID: not a number"},
      {"Error initializing zstd decompressor: zstd is not read by this build", ARCHIVE_FORMAT_TAR_GNUTAR,
       "compressed with zstd, which this build of qbbsconf does not read"},
      {"Zstd decompression failed: zstd is not read by this build", ARCHIVE_FORMAT_ZIP,
       "compressed with zstd, which this build of qbbsconf does not read"},
      {"The archive header is encrypted, but currently not supported", ARCHIVE_FORMAT_7ZIP,
       "encrypted, the names of its members too: not read"},
      {"", ARCHIVE_FORMAT_7ZIP,
       "damaged, cut short or one part of a multi-volume archive (libarchive gives no reason)"},
      {"", 0, "damaged or cut short (libarchive gives no reason)"},
      {"Truncated tar archive detected while reading data", ARCHIVE_FORMAT_TAR_GNUTAR,
       "Truncated tar archive detected while reading data"},
      // Some of libarchive's texts end their line themselves: the message
      // is one line, ended once.
      {"ZIP compressed data is wrong size (read 160, expected 570)\n", ARCHIVE_FORMAT_ZIP,
       "ZIP compressed data is wrong size (read 160, expected 570)"},
      {"Damaged tar archive\r\n", ARCHIVE_FORMAT_TAR_GNUTAR, "Damaged tar archive"},
      {"\n", ARCHIVE_FORMAT_ZIP, "damaged or cut short (libarchive gives no reason)"},
  };
  for (const MessageCase& c : cases) EXPECT_EQ(ArchiveErrorLine({c.text, c.format}), c.line) << c.text;
}

// The line of the error libarchive holds: its text, or none at all.
TEST(ArchiveMessages, TheErrorOfAReaderIsTakenFromIt) {
  struct archive* a = archive_read_new();
  ASSERT_NE(a, nullptr);
  archive_set_error(a, -1, "Unexpected codec ID: %lX", 0xaUL);
  EXPECT_EQ(ArchiveErrorLine(a),
            "packed with the ARM64 filter (7z method 0A), which qbbsconf does not read: unpack it with 7-Zip and name "
            "the folder");
  archive_clear_error(a);
  EXPECT_EQ(ArchiveErrorLine(a), "damaged or cut short (libarchive gives no reason)");
  archive_read_free(a);
}

}  // namespace
}  // namespace qbbs
