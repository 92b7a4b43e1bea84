#!/usr/bin/env bash
# The exit statuses say the same everywhere: each report program's --help,
# the EXIT STATUS list of its manual page (as man shows it) and the README's
# table each hold exactly the statuses of common/exit_statuses.txt, in its
# order and with its words.
# Usage: exit_statuses_test.sh TABLE README BIN_DIR MAN_DIR PROGRAM...
set -euo pipefail
table=$1 readme=$2 bin=$3 man=$4
programs=("${@:5}")
[ ${#programs[@]} -gt 0 ] || { echo "no programs given"; exit 1; }
command -v groff >/dev/null || { echo "groff is needed to render the manual pages (Debian: groff-base)"; exit 1; }

# One "STATUS<tab>meaning" line per status, the meaning's lines joined by
# single spaces, from lines where a status begins a line after INDENT
# spaces and its text goes on, more indented, on the lines below.
statuses() {
  awk -v indent="$1" '
    function flush() { if (status != "") print status "\t" text; status = "" }
    BEGIN { start = "^"; for (i = 0; i < indent; i++) start = start " "; start = start "[0-9]+ +" }
    {
      if ($0 ~ start) {
        flush(); status = $1; sub("^ *[0-9]+ +", ""); text = $0
      } else if (status != "" && $0 ~ /^ +[^ ]/) {
        line = $0; sub(/^ +/, "", line); text = text " " line
      } else flush()
    }
    END { flush() }' | sed 's/  */ /g; s/ *$//'
}

expected=$(grep -v '^#' "$table" | statuses 0)
[ -n "$expected" ] || { echo "$table lists no status"; exit 1; }
status=0
compare() { # WHAT ACTUAL
  [ "$2" = "$expected" ] && return
  echo "$1 does not list the statuses of $table:"
  diff <(echo "$expected") <(echo "$2") || true
  status=1
}

for p in "${programs[@]}"; do
  help=$("$bin/$p" --help)
  compare "$p --help" "$(sed -n '/^Exit status:$/,/^$/p' <<<"$help" | statuses 2)"
  # The list, rendered: each status begins a line as a tag, its meaning a
  # sentence beside it; what follows the list is a paragraph of its own.
  shown=$(groff -man -rHY=0 -Tascii -P-cbou -ww "$man/$p.1" 2>/dev/null |
    sed -n '/^EXIT STATUS$/,/^[A-Z]/p' | sed -n '/^ *[0-9]/,/^ *With status\|^ *For the statuses/p' |
    sed '/^ *With status\|^ *For the statuses/d')
  shown=$(statuses 7 <<<"$shown" | awk -F '\t' '{ m = $2; sub(/\.$/, "", m); print $1 "\t" tolower(substr(m, 1, 1)) substr(m, 2) }')
  compare "man/$p.1" "$shown"
done

# The README's table: rows "| STATUS | meaning |" under "## Exit statuses".
rows=$(sed -n '/^## Exit statuses$/,/^## /p' "$readme" | sed -n 's/^| \([0-9][0-9]*\) | \(.*\) |$/\1\t\2/p')
compare "$readme" "$rows"
exit $status
