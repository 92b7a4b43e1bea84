#!/usr/bin/env bash
# Installs the build into a fresh prefix, stripped as `make install` does,
# and checks that exactly the expected files arrived: each program, stripped
# and runnable; its manual page, compressed without a name or time stamp,
# naming the demo board's folder and the schema in this prefix and otherwise
# unchanged; the copyright file, the changelog and the demo board; with
# qbbsconf, its bash completion, the schema of its document and the
# document's manual page in section 5. No page names a path under /usr/share,
# and every installed path a page names is there.
# Usage: install_test.sh CMAKE BUILD_DIR SOURCE_DIR PACKAGE PROGRAM...
set -euo pipefail
cmake=$1 build=$2 source=$3 package=$4
shift 4
programs=("$@")
[ ${#programs[@]} -gt 0 ] || { echo "no programs given"; exit 1; }

prefix=$(mktemp -d)
trap 'rm -rf "$prefix" "$prefix.page"' EXIT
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

# SOURCE as the page installed in this prefix: its shared sections and exit
# statuses spliced in, with the demo board's folder and the schema left
# named; then those filled in here as roff text (each hyphen escaped).
filled_page() {
  local page examples=$prefix/$doc/examples spliced=$prefix.page
  "$cmake" -DSOURCE="$1" -DOUTPUT="$spliced" -DEXAMPLES=@QBBS_EXAMPLES_DIR@ -DSCHEMA=@QBBS_SCHEMA_FILE@ \
    -P "$source/cmake/configure-manual-page.cmake"
  page=$(<"$spliced")
  rm -f "$spliced"
  page=${page//@QBBS_EXAMPLES_DIR@/"${examples//-/\\-}"}
  printf '%s\n' "${page//@QBBS_SCHEMA_FILE@/"${prefix//-/\\-}/${schema//-/\\-}"}"
}

status=0
if [ -f "$prefix/$schema" ]; then
  "$prefix/bin/qbbsconf" schema | cmp -s - "$prefix/$schema" ||
    { echo "$schema is not what qbbsconf schema writes"; status=1; }
  gzip -dc "$prefix/$document_page" | cmp -s - <(filled_page "$build/man5/qbbsconf.5.in") ||
    { echo "$document_page does not hold the page made in the build, naming $prefix/$schema"; status=1; }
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
  gzip -dc "$gz" | cmp -s - <(filled_page "$source/man/$p.1") ||
    { echo "share/man/man1/$p.1.gz does not hold man/$p.1 naming $prefix/$doc/examples and $prefix/$schema"; status=1; }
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

# Every installed page as text (roff's \- and \e as the characters they
# stand for): no path under /usr/share, this prefix being elsewhere, and each
# path it names in this prefix, or under the prefix as a FILES entry
# (".I share/..."), is installed.
pattern=$(sed 's/[][\\.*^$+?(){}|]/\\&/g' <<<"$prefix")
for gz in "$prefix"/share/man/man*/*.gz; do
  page=${gz#"$prefix/"}
  text=$(gzip -dc "$gz" | sed 's/\\-/-/g; s/\\e/\\/g')
  if grep -q '/usr/share' <<<"$text"; then
    echo "$page names /usr/share, installed in $prefix:"; grep -n '/usr/share' <<<"$text"; status=1
  fi
  named=$(grep -oE "$pattern/[^][ \"'),;]*" <<<"$text" | sed 's/[.:]$//' | sort -u) || true
  named+=$'\n'$(sed -n 's|^\.I \(share/[^ ]*\)$|'"$prefix"'/\1|p' <<<"$text")
  while IFS= read -r path; do
    [ -z "$path" ] || [ -e "$path" ] || { echo "$page names ${path#"$prefix/"}, which is not installed"; status=1; }
  done <<<"$named"
done
exit $status
