#!/usr/bin/env bash
# Every manual page renders with no warning from groff (all warnings on) and,
# where man is installed, from man itself.
# Usage: manual_pages_test.sh MAN_DIR
set -euo pipefail
status=0
pages=("$1"/*.1)
[ -e "${pages[0]}" ] || { echo "no pages in $1"; exit 1; }
for page in "${pages[@]}"; do
  warnings=$(groff -ww -man -z "$page" 2>&1) || { echo "$page: groff failed"; status=1; }
  [ -z "$warnings" ] || { echo "$page: groff warns:"; echo "$warnings"; status=1; }
  if command -v man >/dev/null; then
    warnings=$(LC_ALL=C.UTF-8 MANROFFOPT=-ww MANWIDTH=80 man -l "$page" 2>&1 >/dev/null) ||
      { echo "$page: man -l failed"; status=1; }
    [ -z "$warnings" ] || { echo "$page: man -l warns:"; echo "$warnings"; status=1; }
  fi
  # Every page names its program and has the sections a user looks for.
  for section in NAME SYNOPSIS DESCRIPTION ENVIRONMENT "EXIT STATUS" FILES EXAMPLES; do
    grep -q "^\.SH \"\?$section\"\?$" "$page" || { echo "$page: no $section section"; status=1; }
  done
done
exit $status
