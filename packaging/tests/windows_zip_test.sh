#!/usr/bin/env bash
# Unpacks the Windows zip and checks what it holds: the five programs,
# stripped (no debug sections, no symbols, each under a size bound),
# README.txt, LICENSE, each manual page as plain text in its Windows form
# (examples in cmd and PowerShell, no shell prompt of a POSIX system),
# qbbsconf(5) among them, qbbsconf's schema, the demo board; no page and no
# README.txt names a program, page or file that the zip lacks. README.txt
# has CR LF line ends and the lines for cmd and PowerShell that it
# promises; its cmd lines are run under Wine's cmd and must give the Linux
# build's report and document. Then it runs each program under Wine on the
# zip's demo board and the same program of the Linux build on the same
# board: each must end with status 0, and the Windows report (qbbsconf: its
# document, from the folder and from a zip of it) must equal the Linux one
# byte for byte. Each program's --help names only pages the zip holds, and
# every command that qbbsconf.exe's --help lists runs without answering
# that this build does not support it. Run it with Wine's server up for
# WINEPREFIX (cmake/run-under-wine.sh).
# Usage: windows_zip_test.sh ZIP LINUX_BIN_DIR
set -euo pipefail
zip=$(realpath "$1") linux=$(realpath "$2")
source=$(cd "$(dirname "$0")/../.." && pwd)
programs=(confdump maildump filedump evntdump qbbsconf)
declare -A report=([confdump]=275ZIV.OUT [maildump]=275ZOZ.OUT [filedump]=275DARU.OUT [evntdump]=275VORAR.OUT)
demo_files=(EVENTCFG.DAT FILECFG.DAT MSGCFG.DAT QUICKCFG.DAT)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/unpacked"
(cd "$scratch/unpacked" && cmake -E tar xf "$zip")
tops=("$scratch"/unpacked/*)
[ ${#tops[@]} -eq 1 ] && [ "$(basename "${tops[0]}")" = "$(basename "$zip" .zip)" ] ||
  { echo "the zip does not hold one folder named as the zip"; exit 1; }
top=${tops[0]}

status=0
schema=qbbsconf-2.schema.json
expected=(README.txt LICENSE "$schema" man/qbbsconf.5.txt)
for p in "${programs[@]}"; do expected+=("$p.exe" "man/$p.txt"); done
for f in "${demo_files[@]}"; do expected+=("demo-board/$f"); done
want=$(printf '%s\n' "${expected[@]}" | sort)
got=$(cd "$top" && find . -type f -printf '%P\n' | sort)
[ "$got" = "$want" ] ||
  { echo "the zip's files differ from the expected list"; diff <(echo "$want") <(echo "$got") || true; status=1; }

# Each page, and the text in it that names a file of the zip: the demo board
# in each program's page, the schema in qbbsconf's two.
declare -A names=([qbbsconf.5]=$schema)
for p in "${programs[@]}"; do names[$p]=demo-board; done
names[qbbsconf]+=" $schema"
for page_name in "${!names[@]}"; do
  page=$top/man/$page_name.txt
  [ -f "$page" ] || continue
  # Plain text with CR LF line ends: no overstriking, no escape codes.
  if grep -q $'[\b\e]' "$page"; then echo "man/$page_name.txt holds control codes"; status=1; fi
  [ "$(grep -c $'\r$' "$page")" = "$(wc -l <"$page")" ] || { echo "man/$page_name.txt has lines without CR LF"; status=1; }
  text=$(tr -d '\r' <"$page")
  grep -Eq "^ *${page_name%.5} +- " <<<"$text" || { echo "man/$page_name.txt has no NAME line for ${page_name%.5}"; status=1; }
  for named in ${names[$page_name]}; do
    grep -qF "$named" <<<"$text" || { echo "man/$page_name.txt does not name the zip's $named"; status=1; }
  done
  if grep -q '/usr/' <<<"$text"; then
    echo "man/$page_name.txt names a path in /usr, which the zip has not:"; grep -n '/usr/' <<<"$text"; status=1
  fi
done
# The schema is the one the Linux build's qbbsconf writes (the cross build's
# own has no report labels in its descriptions: it cannot run the tool that
# finds them).
if [ -f "$top/$schema" ]; then
  "$linux/qbbsconf" schema | cmp -s - "$top/$schema" ||
    { echo "$schema in the zip is not what the Linux build's qbbsconf schema writes"; status=1; }
fi
cmp -s "$top/LICENSE" "$source/LICENSE" || { echo "LICENSE in the zip differs from the source tree's"; status=1; }

# The programs carry no debug information and no symbols, which made them
# ten times their size; the bounds leave room to grow.
declare -A size_bound=([qbbsconf]=$((6 * 1024 * 1024)))
for p in "${programs[@]}"; do
  exe=$top/$p.exe
  [ -f "$exe" ] || continue
  sections=$(x86_64-w64-mingw32-objdump -h "$exe")
  if grep -q ' \.debug' <<<"$sections"; then
    echo "$p.exe carries debug sections"; status=1
  fi
  if [ -n "$(x86_64-w64-mingw32-nm "$exe" 2>/dev/null)" ]; then echo "$p.exe carries symbols"; status=1; fi
  bound=${size_bound[$p]:-$((1024 * 1024))}
  size=$(stat -c %s "$exe")
  [ "$size" -le "$bound" ] || { echo "$p.exe is $size bytes, more than $bound"; status=1; }
done

# No page and no README.txt names a file that is not there: each program
# (Windows' own fc.exe and cmd.exe aside), each page and the other files
# of the zip it names, by the names the zip gives them; and none names the
# developers' README.md, the bash completion, the POSIX install's
# folders, or a POSIX shell's prompt or tools.
texts=("$top/README.txt")
for page in "$top"/man/*.txt; do texts+=("$page"); done
for text in "${texts[@]}"; do
  [ -f "$text" ] || continue
  shown=${text#"$top/"}
  while read -r named; do
    case $named in fc.exe | cmd.exe) continue ;; esac
    [ -e "$top/${named//\\//}" ] || { echo "$shown names $named, which the zip does not hold"; status=1; }
  done < <(tr -d '\r' <"$text" | grep -oE '(man\\[a-z0-9.]+\.txt|[A-Za-z0-9_-]+\.exe|[a-z0-9-]+\.schema\.json|README\.[a-z]+)' | sort -u)
  if tr -d '\r' <"$text" | grep -nE 'README\.md|bash.completion|/usr/|~/|iconv|^ +\$ '; then
    echo "$shown (the lines above) names what the zip lacks, or shows a POSIX shell's lines"; status=1
  fi
  if tr -d '\r' <"$text" | grep -n $'\xe2\x80\x90$'; then
    echo "$shown (the lines above) breaks a word at a line's end, which a name or a line to type cannot be"; status=1
  fi
done

# README.txt: CR LF line ends, and the lines it promises for cmd ("> ")
# and for PowerShell ("PS> "): the demo board, the code page of the
# reports, and PATH for the session and for good.
readme=$top/README.txt
if [ -f "$readme" ]; then
  [ "$(grep -c $'\r$' "$readme")" = "$(wc -l <"$readme")" ] || { echo "README.txt has lines without CR LF"; status=1; }
  readme_text=$(tr -d '\r' <"$readme")
  for line in '> set QUICKBBS=%CD%\demo-board' '> chcp 437' '> set PATH=%PATH%;%CD%' \
    'PS> $env:QUICKBBS = "$PWD\demo-board"' 'PS> [Console]::OutputEncoding = [Text.Encoding]::GetEncoding(437)' \
    'PS> $env:PATH += ";$PWD"' 'PS> [Environment]::SetEnvironmentVariable("Path", '; do
    grep -qF "  $line" <<<"$readme_text" || { echo "README.txt lacks the line: $line"; status=1; }
  done
else
  echo "the zip holds no README.txt, the readme for Windows"; status=1
fi

# The cmd lines of a section of README.txt (TITLE, the line above its
# dashes), as a batch file that shows no command it runs.
cmd_lines() {
  printf '@echo off\r\n'
  tr -d '\r' <"$readme" | awk -v title="$1" '
    prev == title && /^-+$/ { inside = 1 }
    inside && /^-+$/ && prev != title { inside = 0 }
    inside && /^  > / { sub(/^  > /, ""); print $0 "\r" }
    { prev = $0 }'
}
# Runs BATCH under Wine's cmd in FOLDER, its standard output in OUTPUT.
# The batch is named by its full path: Wine's cmd loses one named by a
# relative path once a line of it changes the folder.
run_cmd() {
  (cd "$2" && setsid -w wine cmd /c "$(winepath -w "$2/$1")" </dev/null >"$3" 2>"$3.errors")
}

board=$top/demo-board
windows_board="$(winepath -w "$board")\\"
for p in "${programs[@]}"; do
  for where in windows linux; do
    mkdir -p "$scratch/$where/$p"
    if [ $where = windows ]; then
      run=(wine "$top/$p.exe") quickbbs=$windows_board operand=$windows_board
    else
      run=("$linux/$p") quickbbs=$board/ operand=$board
    fi
    # qbbsconf writes the board's document; the others their reports.
    [ "$p" = qbbsconf ] && run+=(export "$operand")
    # A session of its own: no terminal to clear, no console for Wine to open.
    (cd "$scratch/$where/$p" && QUICKBBS=$quickbbs setsid -w "${run[@]}" </dev/null >console 2>display) && ran=0 || ran=$?
    [ $ran -eq 0 ] || { echo "$where $p exited with status $ran"; cat "$scratch/$where/$p/display"; status=1; }
  done
  out=${report[$p]:-console}
  if [ ! -s "$scratch/windows/$p/$out" ]; then
    echo "$p under Wine wrote no $out"; status=1
  elif ! cmp "$scratch/windows/$p/$out" "$scratch/linux/$p/$out"; then
    echo "$p: the Windows $out differs from the Linux one"; status=1
  fi
done
# A zip of the demo board, as qbbsconf.exe's --help offers ARCHIVE for DIR:
# the same document.
demo_zip=$scratch/demo.zip
(cd "$top" && zip -qrX "$demo_zip" demo-board)
mkdir -p "$scratch/windows/archive"
(cd "$scratch/windows/archive" && setsid -w wine "$top/qbbsconf.exe" export "$(winepath -w "$demo_zip")" \
  </dev/null >document 2>errors) || { echo "qbbsconf.exe export of a zip failed:"; cat "$scratch/windows/archive/errors"; status=1; }
cmp -s "$scratch/windows/archive/document" "$scratch/linux/qbbsconf/console" ||
  { echo "qbbsconf.exe export of a zip of the demo board does not give the Linux build's document"; status=1; }

if [ -f "$readme" ]; then
  # The demo board's lines, in the zip's folder: the report and the
  # document the Linux build gives, status 0.
  cmd_lines "Trying the demo board" >"$top/demo.cmd"
  run_cmd demo.cmd "$top" "$scratch/demo.out" || { echo "README.txt's demo lines failed in cmd:"; cat "$scratch/demo.out.errors"; status=1; }
  [ "$(tr -d '\r' <"$scratch/demo.out" | tail -1)" = 0 ] || { echo "README.txt's echo %ERRORLEVEL% did not show 0"; status=1; }
  cmp -s "$top/275ZIV.OUT" "$scratch/linux/confdump/275ZIV.OUT" ||
    { echo "README.txt's cmd lines for the demo board do not give the Linux build's 275ZIV.OUT"; status=1; }
  cmp -s "$top/demo.json" "$scratch/linux/qbbsconf/console" ||
    { echo "README.txt's cmd lines for the demo board do not give the Linux build's document"; status=1; }
  # Reading the reports, after the demo board's lines as in one window:
  # type shows the report's bytes, and what confdump writes on standard
  # output, redirected, is its bytes. (chcp, which Wine's cmd refuses
  # without a console, is left out.)
  { cmd_lines "Trying the demo board"; cmd_lines "Reading the reports" | sed 1d | grep -v '^chcp '; } >"$top/read.cmd"
  run_cmd read.cmd "$top" "$scratch/read.out" || { echo "README.txt's lines for reading failed in cmd"; status=1; }
  cat "$scratch/demo.out" "$top/275ZIV.OUT" | cmp -s - "$scratch/read.out" ||
    { echo "README.txt's lines for reading do not show the report 275ZIV.OUT"; status=1; }
  cmp -s "$top/confdump.console" "$scratch/linux/confdump/console" ||
    { echo "README.txt's confdump > confdump.console does not keep confdump's bytes"; status=1; }
  # PATH for the session: a program of the zip then runs in any folder.
  mkdir -p "$scratch/elsewhere"
  { cmd_lines "Running the programs from any folder"
    printf 'cd /d %s\r\nconfdump --version\r\n' "$(winepath -w "$scratch/elsewhere")"; } >"$top/path.cmd"
  run_cmd path.cmd "$top" "$scratch/path.out" || true
  grep -q '^confdump 1\.00' "$scratch/path.out" ||
    { echo "README.txt's PATH line does not make confdump run in another folder"; cat "$scratch/path.out"; status=1; }
fi

# --help names only what the Windows build does: the pages it names are
# the zip's, and each command qbbsconf.exe's --help lists runs (on a copy
# of the demo board, its document and its zip) without answering that
# this build does not support it.
for p in "${programs[@]}"; do
  help=$(setsid -w wine "$top/$p.exe" --help </dev/null | tr -d '\r') || { echo "$p.exe --help failed"; status=1; }
  if grep -qE 'man [0-9a-z]' <<<"$help"; then echo "$p.exe --help names a manual page by man, which Windows has not"; status=1; fi
  for page in $(grep -oE 'man\\[a-z0-9.]+\.txt' <<<"$help"); do
    [ -f "$top/${page//\\//}" ] || { echo "$p.exe --help names $page, which the zip does not hold"; status=1; }
  done
done
work=$scratch/commands
mkdir -p "$work/board" "$work/into"
cp "$board"/* "$work/board/"
cp "$scratch/linux/qbbsconf/console" "$work/board.json"
w() { winepath -w "$1"; }
declare -A operands=([export]="$(w "$work/board") $(w "$demo_zip")" [import]="$(w "$work/board.json") $(w "$work/into")"
  [recover]="$(w "$work/board")" [check]="$(w "$work/board.json")" [find]="$(w "$work/board") $(w "$demo_zip")"
  [schema]="")
listed=$(setsid -w wine "$top/qbbsconf.exe" --help </dev/null | tr -d '\r' | sed -nE 's/^(Usage:)? +qbbsconf ([a-z]+)( .*)?$/\2/p' |
  grep -vx help || true)
[ -n "$listed" ] || { echo "qbbsconf.exe --help lists no command"; status=1; }
for command in $listed; do
  [ -v "operands[$command]" ] || { echo "qbbsconf.exe --help lists $command, which this test does not know"; status=1; continue; }
  read -r -a words <<<"${operands[$command]}"
  runs=()
  if [ "$command" = export ] || [ "$command" = find ]; then
    for operand in "${words[@]}"; do runs+=("$operand"); done
  else
    runs=("${words[*]}")
  fi
  for run in "${runs[@]}"; do
    read -r -a args <<<"$run"
    said=$( (cd "$work" && setsid -w wine "$top/qbbsconf.exe" "$command" "${args[@]}" </dev/null 2>&1 >/dev/null) | tr -d '\r') || true
    if grep -qi 'not supported in this build' <<<"$said"; then
      echo "qbbsconf.exe $command ${args[*]}, which its --help lists, says: $said"; status=1
    fi
  done
done
[ $status -eq 0 ] && echo "the zip's programs under Wine wrote the Linux build's reports and document"
exit $status
