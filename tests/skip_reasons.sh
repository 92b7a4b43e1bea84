#!/usr/bin/env bash
# Run by ctest after the tests (CTEST_CUSTOM_POST_TEST): names each test that
# skipped and why, from ctest's log of the run. ctest marks a test skipped
# when its output matches its skip expression: GoogleTest's "[  SKIPPED ]",
# whose reason is the line after "file:line: Skipped", and a script's line
# "skipped: REASON".
# Usage: skip_reasons.sh BUILD_DIR
set -uo pipefail
log=$1/Testing/Temporary/LastTest.log
# The run still in progress writes to the .tmp file, renamed when ctest ends.
[ -f "$log.tmp" ] && log=$log.tmp
[ -f "$log" ] || exit 0
awk '
  /^[0-9]+\/[0-9]+ Test: / { sub(/^[0-9]+\/[0-9]+ Test: /, ""); name = $0; reason = ""; after = 0; next }
  after { if ($0 !~ /^\[  SKIPPED \]/) reason = $0; after = 0 }
  /: Skipped$/ { after = 1 }
  /^skipped: / { reason = substr($0, 10) }
  /^Skip regular expression found in output/ {
    if (!count++) print "Skipped tests, and why:"
    print "  " name ": " (reason == "" ? "(no reason given)" : reason)
  }
' "$log"
exit 0
