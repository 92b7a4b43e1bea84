// QBBS_QBBSCONF_SHARED (defined by the build): qbbsconf loads shared
// libraries when it starts, in a build without the static libraries it
// carries or one linked against the shared ones. Under a tight limit of
// memory or descriptors the loader then fails before qbbsconf runs, which
// the tests of qbbsconf's own messages at those limits cannot tell from a
// fault; they skip with this reason.
#pragma once

#define QBBS_QBBSCONF_SHARED_REASON \
  "qbbsconf loads shared libraries in this build, and the loader runs short of the limits before qbbsconf runs"
