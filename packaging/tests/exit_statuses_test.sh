#!/usr/bin/env bash
# The exit statuses say the same everywhere: each program's --help, the EXIT
# STATUS list of its manual page (as man shows it) and the README's table
# each hold exactly the statuses of the program's list, in its order and
# with its words. The report programs share common/exit_statuses.txt;
# qbbsconf has qbbsconf/exit_statuses.txt, which its --help tells as one
# paragraph.
# Usage: exit_statuses_test.sh SOURCE_DIR BIN_DIR MAN_DIR PROGRAM=LIST...
# (each LIST named from SOURCE_DIR, as the README names it)
set -euo pipefail
source=$1 bin=$2 man=$3
pairs=("${@:4}")
readme=$source/README.md
[ ${#pairs[@]} -gt 0 ] || { echo "no programs given"; exit 1; }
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

# The same from a paragraph "Exit status: STATUS meaning; STATUS meaning."
# (a list's meanings hold no semicolon).
paragraph_statuses() {
  sed -n '/^Exit status: /,/^$/p' | tr '\n' ' ' |
    sed 's/^Exit status: //; s/  */ /g; s/ *$//; s/\.$//; s/; \([0-9][0-9]* \)/\n\1/g' |
    sed 's/^\([0-9][0-9]*\) /\1\t/'
}

status=0
compare() { # WHAT ACTUAL
  [ "$2" = "$expected" ] && return
  echo "$1 does not list the statuses of $list:"
  diff <(echo "$expected") <(echo "$2") || true
  status=1
}

declare -A readmeChecked=()
for pair in "${pairs[@]}"; do
  p=${pair%%=*} list=${pair#*=}
  [ "$p" != "$pair" ] || { echo "$pair: not PROGRAM=LIST"; exit 1; }
  expected=$(grep -v '^#' "$source/$list" | statuses 0)
  [ -n "$expected" ] || { echo "$list lists no status"; exit 1; }

  help=$("$bin/$p" --help)
  if grep -q '^Exit status:$' <<<"$help"; then
    shown=$(sed -n '/^Exit status:$/,/^$/p' <<<"$help" | statuses 2)
  else
    shown=$(paragraph_statuses <<<"$help")
  fi
  compare "$p --help" "$shown"

  # The list, rendered: each status begins a line as a tag, its meaning a
  # sentence beside it; the first paragraph after it ends it.
  shown=$(groff -man -rHY=0 -Tascii -P-cbou -ww "$man/$p.1" 2>/dev/null |
    sed -n '/^EXIT STATUS$/,/^[A-Z]/p' | awk '/^ *[0-9]/ { on = 1 } on && /^       [^ 0-9]/ { exit } on')
  shown=$(statuses 7 <<<"$shown" | awk -F '\t' '{ m = $2; sub(/\.$/, "", m); print $1 "\t" tolower(substr(m, 1, 1)) substr(m, 2) }')
  compare "man/$p.1" "$shown"

  # The README's table: rows "| STATUS | meaning |" under "## Exit statuses",
  # the first table after the line that names the list.
  [ -z "${readmeChecked[$list]:-}" ] || continue
  readmeChecked[$list]=1
  rows=$(sed -n '/^## Exit statuses$/,/^## /p' "$readme" |
    awk -v named="\`$list\`" 'index($0, named) { on = 1 } on && /^\|/ { row = 1; print; next } row { exit }' |
    sed -n 's/^| \([0-9][0-9]*\) | \(.*\) |$/\1\t\2/p')
  compare "$readme" "$rows"
done
exit $status
