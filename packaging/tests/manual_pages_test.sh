#!/usr/bin/env bash
# Every manual page renders with no warning from groff (all warnings on) and,
# where man is installed, from man itself, and refers to every other program.
# Usage: manual_pages_test.sh MAN_DIR PROGRAM...
set -euo pipefail
programs=("${@:2}")
[ ${#programs[@]} -gt 0 ] || { echo "no programs given"; exit 1; }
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
  # The demo board's folder is filled in.
  ! grep -n '@[A-Z_]*@' "$page" || { echo "$page: a placeholder is left unfilled"; status=1; }
  # SEE ALSO names every other program of the package.
  name=$(basename "$page" .1)
  see_also=$(sed -n '/^\.SH "\?SEE ALSO"\?$/,/^\.SH/p' "$page")
  for program in "${programs[@]}"; do
    [ "$program" = "$name" ] && continue
    grep -qx "\.BR $program (1),\?" <<<"$see_also" || { echo "$page: SEE ALSO lacks $program(1)"; status=1; }
  done
done
exit $status
