// Archives made in memory from their members through libarchive's writer,
// so that a test shows each member's name and bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qbbs::test {

using ArchiveBytes = std::vector<std::uint8_t>;

// Lha: level-0 headers with stored members, put together here byte by
// byte, as libarchive writes no LHA.
enum class ArchiveFormat { Zip, SevenZip, Tar, TarGzip, TarBzip2, TarXz, Cpio, Lha };

struct Member {
  std::string path;
  std::vector<std::uint8_t> bytes{};
  std::uint64_t zeros = 0;   // zero bytes written after `bytes`, without holding them
  std::string linkTarget{};  // set: a symbolic link to it instead of a file
};

struct ArchiveOptions {
  // Zip only: members encrypted with the traditional PKWARE cipher.
  std::string passphrase{};
  // Lha only: the method each header names, over bytes stored as they are
  // (as -lh0-, -lz4- and -pm0- store them).
  std::string lhaMethod = "-lh0-";
};

ArchiveBytes ArchiveOf(ArchiveFormat format, const std::vector<Member>& members, const ArchiveOptions& options = {});

// The name of a format, for test parameters.
std::string FormatName(ArchiveFormat format);

}  // namespace qbbs::test
