#!/usr/bin/env bash
# In a build that lacks a program the package's description names, cpack
# and `make package` both refuse to make the package: each ends with a
# non-zero status, makes no .deb, and says in one line which program is
# missing and why.
# Usage: package_refused_test.sh CPACK BUILD_DIR SOURCE_DIR
set -euo pipefail
cpack=$1 build=$2 source=$3

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
expect_refusal() {
  local name=$1 log=$2
  shift 2
  if "$@" >"$log" 2>&1; then
    cat "$log"
    echo "$name made a package of a build without qbbsconf"
    status=1
  fi
  # cpack's error wraps the line: the words are compared, not the lines.
  local words
  words=$(tr -s ' \n' '  ' <"$log")
  [[ $words == *"no package made: its description names qbbsconf, which this build left out ("*" not found"* ]] ||
    { cat "$log"; echo "$name does not say that qbbsconf is missing"; status=1; }
}
expect_refusal cpack "$scratch/cpack.log" "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out"
compgen -G "$scratch/out/*.deb" >/dev/null && { echo "cpack left a .deb in $scratch/out"; status=1; }
# make package, without the build it runs first (-o build): the build is
# the one under test.
expect_refusal "make package" "$scratch/make.log" make -C "$source" --no-print-directory -o build package BUILD="$build"
lines=$(grep -c 'no package made' "$scratch/make.log" || true)
[ "$lines" -eq 1 ] || { cat "$scratch/make.log"; echo "make package says it $lines times"; status=1; }
exit $status
