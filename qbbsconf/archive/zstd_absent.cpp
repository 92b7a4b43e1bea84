// The statically linked qbbsconf carries no zstd decoder: Debian ships no
// static libzstd. libarchive's static library still calls these for a tar
// archive compressed with zstd and for a ZIP or 7z member compressed with
// it; here they refuse, and libarchive reports such an archive as one it
// cannot read. The dynamically linked build uses the real library.
//
// A decoder is made, so that libarchive goes on to start it and passes on
// the refusal's words (ZSTD_getErrorName), which the message of the archive
// then gives (archive_messages.cpp); had none been made, libarchive would
// take it for a lack of memory.
#include <cstddef>
#include <cstdlib>

extern "C" {
struct ZSTD_DCtx_s;
struct ZSTD_inBuffer_s;
struct ZSTD_outBuffer_s;

ZSTD_DCtx_s* ZSTD_createDStream() { return static_cast<ZSTD_DCtx_s*>(std::malloc(1)); }
std::size_t ZSTD_freeDStream(ZSTD_DCtx_s* decoder) {
  std::free(decoder);
  return 0;
}
std::size_t ZSTD_initDStream(ZSTD_DCtx_s*) { return static_cast<std::size_t>(-1); }
std::size_t ZSTD_decompressStream(ZSTD_DCtx_s*, ZSTD_outBuffer_s*, ZSTD_inBuffer_s*) {
  return static_cast<std::size_t>(-1);
}
std::size_t ZSTD_DStreamOutSize() { return 128 * 1024; }
unsigned ZSTD_isError(std::size_t code) { return code > static_cast<std::size_t>(-120) ? 1 : 0; }
const char* ZSTD_getErrorName(std::size_t) { return "zstd is not read by this build"; }
}
