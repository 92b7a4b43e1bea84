#!/usr/bin/env bash
# Runs a command (ctest) with a Wine server already up for the Windows
# build's Wine prefix, and stops the server afterwards. A server that a test
# started itself would hold the test's output pipes open, and ctest would wait
# for it.
# Usage: run-under-wine.sh BUILD_DIR COMMAND...
set -euo pipefail
build=$1
shift
prefix=$(sed -n 's/^QBBS_WINE_PREFIX:PATH=//p' "$build/CMakeCache.txt")
[ -n "$prefix" ] || { echo "$build is not a Windows build (no QBBS_WINE_PREFIX)" >&2; exit 1; }
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES=winedbg.exe=d
mkdir -p "$WINEPREFIX"
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
wine cmd /c exit >/dev/null 2>&1  # creates the prefix on the first run
"$@"
