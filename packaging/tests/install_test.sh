#!/usr/bin/env bash
# Installs the build into a fresh prefix, stripped as `make install` does,
# and checks that exactly the expected files arrived: each program, stripped
# and runnable; its manual page, compressed without a name or time stamp,
# naming the demo board's folder in this prefix and otherwise unchanged; the
# copyright file, the changelog and the demo board; with qbbsconf, its bash
# completion, the schema of its document and the document's manual page in
# section 5.
# Usage: install_test.sh CMAKE BUILD_DIR SOURCE_DIR PACKAGE PROGRAM...
set -euo pipefail
cmake=$1 build=$2 source=$3 package=$4
shift 4
programs=("$@")
[ ${#programs[@]} -gt 0 ] || { echo "no programs given"; exit 1; }

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix" --strip >/dev/null

doc=share/doc/$package
expected=("$doc/copyright" "$doc/changelog.gz")
for f in "$source"/examples/demo-board/*; do expected+=("$doc/examples/$(basename "$f")"); done
for p in "${programs[@]}"; do expected+=("bin/$p" "share/man/man1/$p.1.gz"); done
completion=share/bash-completion/completions/qbbsconf
schema=share/$package/qbbsconf-2.schema.json
document_page=share/man/man5/qbbsconf.5.gz
[[ " ${programs[*]} " == *" qbbsconf "* ]] && expected+=("$completion" "$schema" "$document_page")
want=$(printf '%s\n' "${expected[@]}" | sort)
got=$(cd "$prefix" && find . -type f -printf '%P\n' | sort)
if [ "$got" != "$want" ]; then
  echo "installed files differ from the expected list"
  diff <(echo "$want") <(echo "$got") || true
  exit 1
fi

status=0
if [ -f "$prefix/$schema" ]; then
  "$prefix/bin/qbbsconf" schema | cmp -s - "$prefix/$schema" ||
    { echo "$schema is not what qbbsconf schema writes"; status=1; }
  gzip -dc "$prefix/$document_page" | cmp -s - "$build/man5/qbbsconf.5" ||
    { echo "$document_page does not hold the page made in the build"; status=1; }
fi
for f in "$source"/examples/demo-board/*; do
  cmp -s "$f" "$prefix/$doc/examples/$(basename "$f")" || { echo "$doc/examples/$(basename "$f") differs"; status=1; }
done
if [ -f "$prefix/$completion" ]; then
  cmp -s "$prefix/$completion" "$source/packaging/bash-completion/qbbsconf" ||
    { echo "$completion does not hold packaging/bash-completion/qbbsconf"; status=1; }
fi
gzip -dc "$prefix/$doc/changelog.gz" | cmp -s - "$source/packaging/debian/changelog" ||
  { echo "$doc/changelog.gz does not hold packaging/debian/changelog"; status=1; }
grep -q "^License: MIT$" "$prefix/$doc/copyright" || { echo "$doc/copyright names no MIT licence"; status=1; }
for p in "${programs[@]}"; do
  [ -x "$prefix/bin/$p" ] || { echo "bin/$p is not executable"; status=1; }
  sections=$(readelf -S -W "$prefix/bin/$p")
  case "$sections" in
    *.symtab* | *.debug_*) echo "bin/$p is not stripped"; status=1 ;;
  esac
  gz="$prefix/share/man/man1/$p.1.gz"
  # The page as written, naming the demo board where this prefix holds it
  # (as roff text: each hyphen escaped).
  page=$(<"$source/man/$p.1")
  examples="$prefix/$doc/examples"
  escaped=${examples//-/\\-}
  printf '%s\n' "${page//@QBBS_EXAMPLES_DIR@/"$escaped"}" >"$prefix.$p.1"
  gzip -dc "$gz" | cmp -s - "$prefix.$p.1" ||
    { echo "share/man/man1/$p.1.gz does not hold man/$p.1 naming $examples"; status=1; }
  rm -f "$prefix.$p.1"
  # gzip -n: the header's time stamp is zero and no file name is stored (flags byte 0).
  [ "$(od -An -tx1 -j3 -N5 "$gz" | tr -d ' ')" = 0000000000 ] ||
    { echo "share/man/man1/$p.1.gz keeps a name or time stamp"; status=1; }
  # The installed page is found by name through the prefix's manual path.
  if command -v man >/dev/null; then
    # Read whole before it is searched: a reader that stopped at its line
    # would leave man writing into a closed pipe.
    shown=$(MANPATH="$prefix/share/man" MANWIDTH=80 man "$p" 2>/dev/null) || true
    name=$(sed -n '/^NAME/{n;p;q}' <<<"$shown" | tr -s ' ')
    case "$name" in
      *"$p - "*) ;;
      *) echo "man $p through the prefix shows no NAME line for $p: '$name'"; status=1 ;;
    esac
  fi
done
exit $status
