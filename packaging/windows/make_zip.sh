#!/usr/bin/env bash
# Packs the Windows programs into a zip: the five .exe files, stripped of
# their symbols and debug information by STRIP (the build's own programs
# keep them), README.txt (the Windows readme, packaging/windows/README.txt,
# naming the zip's folder), LICENSE, the manual pages as UTF-8 text (man/*.txt,
# qbbsconf(5) as man/qbbsconf.5.txt) in their Windows form, with the
# examples for cmd and PowerShell, the JSON Schema of qbbsconf's document
# (qbbsconf-2.schema.json) and the demo board (demo-board/). The texts have
# CR LF line ends. The pages name the zip's own demo-board folder and
# schema file. Everything sits in one folder named as the zip, without its
# .zip. A cross build cannot run qbbsconf or the tool that writes
# qbbsconf(5): the schema and that page come from the Linux build
# HOST_BUILD. Uses zip where installed, else CMake's own zip writer.
# Usage: make_zip.sh ZIP SOURCE_DIR BIN_DIR CMAKE STRIP HOST_BUILD PROGRAM...
set -euo pipefail
zip=$1 source=$2 bin=$3 cmake=$4 strip=$5 host=$6
shift 6
programs=("$@")
[ ${#programs[@]} -gt 0 ] || { echo "no programs given" >&2; exit 1; }
[ -n "$strip" ] && command -v "$strip" >/dev/null ||
  { echo "no strip tool for the Windows programs (\"$strip\"; Debian: binutils-mingw-w64-x86-64)" >&2; exit 1; }
command -v groff >/dev/null || { echo "groff is needed for the manual pages (Debian: groff-base)" >&2; exit 1; }
schema_name=qbbsconf-2.schema.json
schema=$host/share/$schema_name document_page=$host/man5/qbbsconf.5.in
if [[ " ${programs[*]} " == *" qbbsconf "* ]]; then
  how="the Windows zip takes qbbsconf's schema and qbbsconf(5) from a Linux build of this tree"
  how+=" (configure with -DQBBS_HOST_BUILD=DIR, as make package-windows does)"
  [ -n "$host" ] || { echo "no Linux build named: $how" >&2; exit 1; }
  for f in "$schema" "$document_page"; do
    [ -f "$f" ] || { echo "$f: not found: $how" >&2; exit 1; }
  done
fi

name=$(basename "$zip" .zip)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
top=$scratch/$name
mkdir -p "$top/man" "$top/demo-board"

# The page SOURCE as TEXT: the zip's files named relative to its folder;
# plain text, without bold or underline by overstriking or escape codes,
# and no word broken at a line's end (a name or a line to type must be
# found and copied whole).
page_text() {
  "$cmake" -DSOURCE="$1" -DOUTPUT="$scratch/page" -DEXAMPLES=demo-board -DSCHEMA="$schema_name" \
    -DPLATFORM=windows -P "$source/cmake/configure-manual-page.cmake"
  GROFF_NO_SGR=1 groff -man -rHY=0 -Tutf8 -P-cbou -ww "$scratch/page" 2>"$scratch/groff.log" |
    sed 's/$/\r/' >"$2"
  [ ! -s "$scratch/groff.log" ] || { cat "$scratch/groff.log" >&2; exit 1; }
}

for p in "${programs[@]}"; do
  "$strip" -o "$top/$p.exe" "$bin/$p.exe"
  page_text "$source/man/$p.1" "$top/man/$p.txt"
  if [ "$p" = qbbsconf ]; then
    page_text "$document_page" "$top/man/qbbsconf.5.txt"
    cp "$schema" "$top/$schema_name"
  fi
done
sed -e "s/@ZIP_FOLDER@/$name/g" -e 's/$/\r/' "$source/packaging/windows/README.txt" >"$top/README.txt"
cp "$source/LICENSE" "$top/"
cp "$source"/examples/demo-board/* "$top/demo-board/"

mkdir -p "$(dirname "$zip")"
rm -f "$zip"
if command -v zip >/dev/null; then
  (cd "$scratch" && zip -qrX "$zip" "$name")
else
  (cd "$scratch" && "$cmake" -E tar cf "$zip" --format=zip "$name")
fi
echo "Windows zip: $zip"
