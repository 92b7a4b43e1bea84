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
