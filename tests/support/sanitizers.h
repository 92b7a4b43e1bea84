// What the tests need to know of a sanitizer build.
//
// QBBS_UNDER_ASAN: defined where the build runs under AddressSanitizer,
// whose own reservations and descriptors make resource-limit tests
// meaningless (clang says so through __has_feature, g++ through
// __SANITIZE_ADDRESS__).
#pragma once

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QBBS_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(QBBS_UNDER_ASAN)
#define QBBS_UNDER_ASAN 1
#endif

#include <cstdlib>
#include <string>

namespace qbbs::test {

// The environment entry that turns a sanitizer build's leak check off and
// keeps its other options: the check cannot run under a tracer or a
// resource limit. A tracer is given it as its own setting for the program,
// which an inherited one would hide.
inline std::string NoLeakCheck() {
  const char* asan = std::getenv("ASAN_OPTIONS");
  return "ASAN_OPTIONS=" + (asan ? std::string(asan) + ":" : std::string()) + "detect_leaks=0";
}

}  // namespace qbbs::test
