#!/usr/bin/env bash
# Runs each Windows program under Wine on a pseudo-terminal (`script`), where
# Wine gives it a console of its own, and checks what reaches that console:
# - with standard output on the console: the clear screen, then the banner
#   in the console's code page 437 (Wine shows the block bytes 0xDB and 0xB0
#   as the Unicode blocks of a UTF-8 terminal);
# - with standard output redirected to a file: the clear screen still on the
#   console, and each failure message on the stream its program writes it to
#   (the not-found message on the console for evntdump, in the file for the
#   others; confdump's read-error message on the console).
# Skips (status 77, "skipped: " and the reason) where Wine, `script` or the
# Windows build is missing.
# Usage: console_under_wine_test.sh WINDOWS_BIN_DIR PROGRAM...
set -uo pipefail
bin=$1
shift
[ -d "$bin" ] || { echo "skipped: $bin does not exist"; exit 77; }
bin=$(cd "$bin" && pwd)
programs=("$@")

for tool in wine script; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
for p in "${programs[@]}"; do
  [ -f "$bin/$p.exe" ] || { echo "skipped: $bin/$p.exe is not built"; exit 77; }
done
export WINEDEBUG=-all WINEDLLOVERRIDES=winedbg.exe=d LC_ALL=C.UTF-8

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The screen titles and their indentation, and the file each program looks
# for first, with its not-found and aborting texts.
declare -A title=([confdump]="CONFDUMP  -  CONFIG 2.75 OUTPUT CREATER"
                  [maildump]="TABDUMP  -  FILES 2.75 OUTPUT CREATER"
                  [filedump]="FILEDUMP  -  FILES 2.75 OUTPUT CREATER"
                  [evntdump]="TABDUMP  -  FILES 2.75 OUTPUT CREATER")
declare -A indent=([confdump]=12 [maildump]=14 [filedump]=13 [evntdump]=14)
declare -A first=([confdump]=QUICKCFG.DAT [maildump]=MSGCFG.DAT [filedump]=QUICKCFG.DAT [evntdump]=QUICKCFG.DAT)
declare -A notFound=([confdump]=" not found in current directory or QUICKBBS environment path!"
                     [maildump]="        not found in current directory or QUICKBBS environment path!"
                     [filedump]=" not found in current directory or QUICKBBS environment path!"
                     [evntdump]="   not found in current directory or QUICKBBS environment path!")
declare -A aborting=([confdump]="   * Aborting program" [maildump]="           * Aborting program"
                     [filedump]="   * Aborting program" [evntdump]="      * Aborting program")
# Where the not-found message goes: standard output, or the console itself.
declare -A notFoundOn=([confdump]=output [maildump]=output [filedump]=output [evntdump]=console)

solid=$(printf '█%.0s' $(seq 73))
left="█░█░" right="░█░█"

# A folder as Windows sees it through Wine's drive Z:, with a closing backslash.
windows_path() { printf 'Z:%s\\' "${1//\//\\}"; }

# run FOLDER QUICKBBS_FOLDER COMMAND: runs COMMAND through a shell on a fresh
# pseudo-terminal in FOLDER; what the terminal received is left in
# FOLDER/console with Wine's cursor show/hide codes and the CRs taken out,
# and in FOLDER/text as lines of text alone (no codes, no trailing spaces).
# Sets `ran` to the exit status.
run() {
  local folder=$1 board=$2 command=$3
  (cd "$folder" && QUICKBBS=$(windows_path "$board") script -qec "$command" /dev/null </dev/null >raw 2>&1)
  ran=$?
  sed -e 's/\x1b\[?25[lh]//g' -e 's/\r//g' "$folder/raw" >"$folder/console"
  sed -e 's/\x1b\[[KH]//g' -e 's/ *$//' "$folder/console" >"$folder/text"
}

# Wine shows a cleared screen as every row erased (ESC [ K) and the cursor
# sent home (ESC [ H): at least 24 erased rows before the first text.
cleared() {
  local before
  before=$(awk '/[^\x1b\[KH ]/ { exit } { print }' "$1")
  [ "$(grep -o $'\x1b\\[K' <<<"$before" | wc -l)" -ge 24 ] && grep -q $'\x1b\\[H' <<<"$before"
}

status=0
fail() { echo "$1"; status=1; }

# A console program that does not clear the screen shows none of that.
mkdir -p "$scratch/control/board"
run "$scratch/control" "$scratch/control/board" "wine cmd /c echo plain"
grep -q plain "$scratch/control/console" || fail "wine cmd printed nothing on the pseudo-terminal"
cleared "$scratch/control/console" && fail "a program that does not clear the screen counts as clearing it"

board=$(cd "$(dirname "$0")/../../examples/demo-board" && pwd)
for p in "${programs[@]}"; do
  [ -n "${title[$p]:-}" ] || { echo "$p: no console texts known here: not run"; continue; }
  exe="$bin/$p.exe"

  # Standard output on the console, on the demo board.
  work="$scratch/$p/shown"
  mkdir -p "$work"
  run "$work" "$board" "wine '$exe'"
  [ $ran -eq 0 ] || fail "$p on the console exited with status $ran"
  cleared "$work/console" || fail "$p: the console was not cleared"
  grep -qxF "   $solid" "$work/text" || fail "$p: no solid row of 73 blocks on the console"
  grep -qxF "$(printf '%*s' "${indent[$p]}" '')$left   ${title[$p]}   $right" "$work/text" ||
    fail "$p: no title line on the console"
  grep -qxF "$(printf '%24s' '')$left   Version 1.00   $right" "$work/text" || fail "$p: no version line on the console"

  # Standard output redirected; no configuration file anywhere.
  work="$scratch/$p/redirected"
  mkdir -p "$work/empty"
  run "$work" "$work/empty" "wine '$exe' >output"
  [ $ran -eq 1 ] || fail "$p with no files exited with status $ran"
  cleared "$work/console" || fail "$p: the console was not cleared with standard output redirected"
  message="${first[$p]}${notFound[$p]}"
  if [ "${notFoundOn[$p]}" = console ]; then
    grep -qxF "$message" "$work/text" && grep -qxF "${aborting[$p]}" <(tr -d '\a' <"$work/text") ||
      fail "$p: the not-found message is not on the console"
    grep -qF "not found" "$work/output" && fail "$p: the not-found message reached standard output"
  else
    grep -qF "$(printf '%s\r\n\a%s\r\n' "$message" "${aborting[$p]}")" <(tr -d '\n' <"$work/output" | sed 's/\r/\r\n/g') ||
      fail "$p: standard output does not hold the not-found message"
    grep -qF "not found" "$work/console" && fail "$p: the not-found message reached the console"
  fi
  if [ $status -ne 0 ]; then
    echo "--- what the console of $p received:"; cat -v "$work/text" | sed -n 1,40p
  fi
done

# confdump's read-error message goes to the console, even with standard
# output redirected.
if [[ " ${programs[*]} " == *" confdump "* ]]; then
  work="$scratch/confdump/short"
  mkdir -p "$work/empty"
  head -c 100 "$board/QUICKCFG.DAT" >"$work/QUICKCFG.DAT"
  run "$work" "$work/empty" "wine '$bin/confdump.exe' >output"
  [ $ran -eq 1 ] || fail "confdump on a short file exited with status $ran"
  grep -qxF "Error reading file - QUICKCFG.DAT" <(tr -d '\a' <"$work/text") || fail "confdump: the read-error message is not on the console"
  grep -qF "Error reading" "$work/output" && fail "confdump: the read-error message reached standard output"
fi
exit $status
