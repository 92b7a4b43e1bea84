#!/usr/bin/env bash
# Unpacks the Windows zip and checks what it holds (the five programs,
# README.md, LICENSE, each manual page as plain text naming the zip's own
# files, qbbsconf(5) among them, qbbsconf's schema, the demo board), then
# runs each program under Wine on the zip's demo board and the same program
# of the Linux build on the same board: each must end with status 0, and the
# Windows report (qbbsconf: its document) must equal the Linux one byte for
# byte. Run it with Wine's server up for WINEPREFIX (cmake/run-under-wine.sh).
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
expected=(README.md LICENSE "$schema" man/qbbsconf.5.txt)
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
for f in LICENSE README.md; do
  cmp -s "$top/$f" "$source/$f" || { echo "$f in the zip differs from the source tree's"; status=1; }
done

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
[ $status -eq 0 ] && echo "the zip's programs under Wine wrote the Linux build's reports and document"
exit $status
