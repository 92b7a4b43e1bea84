#!/usr/bin/env bash
# No script that runs under pipefail pipes into a reader that may stop
# before its input ends (grep -q, -m or -l, head, a sed script that quits):
# the writer then dies of SIGPIPE whenever it has more to write, and the
# pipe fails by chance although the reader found what it looked for. Such a
# check reads a file or a here-string instead, or counts with grep -c. The
# scripts are those of .ci, cmake, examples, packaging, tests and tools (a
# *.sh file, or one that starts with #! and names a shell). The detector is
# first held to a table of lines it must and must not flag.
# Usage: early_reader_pipes_test.sh SOURCE_DIR
set -euo pipefail
source=$1

# Prints FILE:LINE: TEXT for each pipe into an early-stopping reader in the
# files named, a line that ends in a pipe or a backslash joined to the next.
flag_early_readers() {
  awk '
    FNR == 1 { held = ""; start = 0 }
    /^[[:space:]]*#/ && held == "" { next }
    {
      if (held == "") start = FNR
      held = held $0
      if (held ~ /(\||\\)[[:space:]]*$/) { sub(/\\[[:space:]]*$/, " ", held); next }
      text = held; held = ""
      # Each pipe (not "||") and what runs after it.
      while (match(text, /(^|[^|])\|[^|]/)) {
        text = substr(text, RSTART + RLENGTH - 1)
        reader = text
        sub(/^[[:space:]]+/, "", reader)
        sub(/\|.*$/, "", reader)
        if (reader ~ /^grep[[:space:]](.*[[:space:]])?(-[A-Za-z]*[qmlL]|--quiet|--silent|--max-count|--files-with(out)?-match)/ ||
            reader ~ /^head([[:space:]]|$)/ ||
            reader ~ /^sed[[:space:]].*([{;[:space:]'\''"]|^)[qQ]([[:space:]}'\''";]|$)/)
          print FILENAME ":" start ": " reader
      }
    }' "$@"
}

status=0
samples=$(mktemp -d)
trap 'rm -rf "$samples"' EXIT
# The detector's own cases, one a line in early_reader_pipes_cases.txt:
# "flag TEXT" must be flagged, "pass TEXT" must not; a line that starts
# with neither continues the case above it.
check_case() {
  local want=$1 sample=$2
  [ -n "$want" ] || return 0
  printf '%s\n' "$sample" >"$samples/sample"
  local found
  found=$(flag_early_readers "$samples/sample")
  if [ "$want" = flag ] && [ -z "$found" ]; then
    echo "the detector passes over: $sample"
    status=1
  elif [ "$want" = pass ] && [ -n "$found" ]; then
    echo "the detector flags: $sample"
    status=1
  fi
}
want='' sample='' cases=0
while IFS= read -r line; do
  if [[ $line =~ ^(flag|pass)\ (.*)$ ]]; then
    check_case "$want" "$sample"
    want=${BASH_REMATCH[1]} sample=${BASH_REMATCH[2]} cases=$((cases + 1))
  else
    sample+=$'\n'$line
  fi
done <"$(dirname "$0")/early_reader_pipes_cases.txt"
check_case "$want" "$sample"
[ "$cases" -ge 10 ] || { echo "the detector's cases were not read ($cases)"; status=1; }

scripts=()
for folder in .ci cmake examples packaging tests tools; do
  [ -d "$source/$folder" ] || continue
  while IFS= read -r -d '' file; do
    # This file names the readers it looks for.
    [ "$file" -ef "$0" ] && continue
    if [[ $file != *.sh ]]; then
      first=
      IFS= read -r first <"$file" || true
      [[ $first =~ ^#!.*(^|[/ ])(ba|da|k|z)?sh([[:space:]]|$) ]] || continue
    fi
    grep -qE '^[^#]*set -[a-z]*o pipefail' "$file" && scripts+=("$file")
  done < <(find "$source/$folder" -type f -print0)
done
[ ${#scripts[@]} -gt 0 ] || { echo "no script under pipefail found in $source"; exit 1; }
found=$(flag_early_readers "${scripts[@]}")
if [ -n "$found" ]; then
  echo "pipes into a reader that may stop early, under pipefail:"
  echo "$found"
  status=1
fi
exit $status
