#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks that exactly the programs
# and their manual pages arrived, each page unchanged and each program runnable.
# Usage: install_test.sh CMAKE BUILD_DIR PROGRAM...
set -euo pipefail
cmake=$1 build=$2
shift 2
programs=("$@")
[ ${#programs[@]} -gt 0 ] || { echo "no programs given"; exit 1; }

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix" >/dev/null

expected=()
for p in "${programs[@]}"; do expected+=("bin/$p" "share/man/man1/$p.1"); done
want=$(printf '%s\n' "${expected[@]}" | sort)
got=$(cd "$prefix" && find . -type f -printf '%P\n' | sort)
if [ "$got" != "$want" ]; then
  echo "installed files differ from the expected list"
  diff <(echo "$want") <(echo "$got") || true
  exit 1
fi

status=0
for p in "${programs[@]}"; do
  [ -x "$prefix/bin/$p" ] || { echo "bin/$p is not executable"; status=1; }
  cmp -s "$prefix/share/man/man1/$p.1" "$(dirname "$0")/../../man/$p.1" ||
    { echo "share/man/man1/$p.1 differs from man/$p.1"; status=1; }
  # The installed page is found by name through the prefix's manual path.
  if command -v man >/dev/null; then
    name=$(MANPATH="$prefix/share/man" MANWIDTH=80 man "$p" 2>/dev/null | sed -n '/^NAME/{n;p;q}' | tr -s ' ')
    case "$name" in
      *"$p - "*) ;;
      *) echo "man $p through the prefix shows no NAME line for $p: '$name'"; status=1 ;;
    esac
  fi
done
exit $status
