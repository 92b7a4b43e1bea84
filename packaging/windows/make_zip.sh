#!/usr/bin/env bash
# Packs the Windows programs into a zip: the five .exe files, README.md,
# LICENSE, the manual pages as UTF-8 text with CR LF line ends (man/*.txt,
# their examples naming the zip's demo-board folder) and the demo board
# (demo-board/). Everything sits in one folder named as the zip, without it
# the zip's name. Uses zip where installed, else CMake's own zip writer.
# Usage: make_zip.sh ZIP SOURCE_DIR BIN_DIR CMAKE PROGRAM...
set -euo pipefail
zip=$1 source=$2 bin=$3 cmake=$4
shift 4
programs=("$@")
[ ${#programs[@]} -gt 0 ] || { echo "no programs given" >&2; exit 1; }
command -v groff >/dev/null || { echo "groff is needed for the manual pages (Debian: groff-base)" >&2; exit 1; }

name=$(basename "$zip" .zip)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
top=$scratch/$name
mkdir -p "$top/man" "$top/demo-board"
for p in "${programs[@]}"; do
  cp "$bin/$p.exe" "$top/"
  "$cmake" -DSOURCE="$source/man/$p.1" -DOUTPUT="$scratch/$p.1" -DEXAMPLES=demo-board \
    -P "$source/cmake/configure-manual-page.cmake"
  # Plain text: no bold or underline by overstriking or escape codes.
  GROFF_NO_SGR=1 groff -man -Tutf8 -P-cbou -ww "$scratch/$p.1" 2>"$scratch/groff.log" |
    sed 's/$/\r/' >"$top/man/$p.txt"
  [ ! -s "$scratch/groff.log" ] || { cat "$scratch/groff.log" >&2; exit 1; }
done
cp "$source/README.md" "$source/LICENSE" "$top/"
cp "$source"/examples/demo-board/* "$top/demo-board/"

mkdir -p "$(dirname "$zip")"
rm -f "$zip"
if command -v zip >/dev/null; then
  (cd "$scratch" && zip -qrX "$zip" "$name")
else
  (cd "$scratch" && "$cmake" -E tar cf "$zip" --format=zip "$name")
fi
echo "Windows zip: $zip"
