#!/usr/bin/env bash
# Builds the Debian package, checks that it depends on the package of each
# shared library its programs need and that lintian (where installed)
# reports no error or warning on it, unpacks it into a fresh root and runs each
# program from there on the demo board the package carries: it must end with
# status 0, its report must open with the program's own first two lines and
# match, byte for byte, the report of the program in the build tree.
# Usage: deb_package_test.sh CPACK BUILD_DIR DEMO_BOARD BUILD_BIN PROGRAM...
set -euo pipefail
cpack=$1 build=$2 board=$3 built=$4
shift 4
programs=("$@")

# Each program's report and the title line its report opens with (after an
# empty first line): indentation and title text.
declare -A report=([confdump]=275ZIV.OUT [maildump]=275ZOZ.OUT [filedump]=275DARU.OUT [evntdump]=275VORAR.OUT)
declare -A indent=([confdump]=11 [maildump]=14 [filedump]=13 [evntdump]=12)
declare -A title=([confdump]="CONFDUMP  -  CONFIG 2.75 OUTPUT CREATER"
                  [maildump]="TABDUMP  -  FILES 2.75 OUTPUT CREATER"
                  [filedump]="FILEDUMP  -  FILES 2.75 OUTPUT CREATER"
                  [evntdump]="TABDUMP  -  FILES 2.75 OUTPUT CREATER")

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; exit 1; }
debs=("$scratch"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "expected one .deb, found: ${debs[*]}"; exit 1; }
deb=${debs[0]}
[ "$(dpkg-deb -f "$deb" Package)" = qbbs-config-dump ] || { echo "wrong package name"; exit 1; }
[ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] || { echo "wrong architecture"; exit 1; }
dpkg -x "$deb" "$scratch/root"

status=0
# The Debian package of the library file PATH, as dpkg lists it: by the path
# or, on a system whose /lib is a link to /usr/lib, by the other one.
library_package() {
  local path=$1 real
  real=$(realpath "$path")
  for p in "$path" "$real" "${real#/usr}" "/usr${path}"; do
    dpkg-query --search "$p" 2>/dev/null && return 0
  done
  return 1
}
# Each shared library a packaged program needs is held by a package that
# the package depends on, so that apt installs it.
depends=" $(dpkg-deb -f "$deb" Depends | sed -E 's/\([^)]*\)//g; s/:[a-z0-9]+//g; s/[,|]/ /g') "
if command -v objdump >/dev/null; then
  for binary in "$scratch"/root/usr/bin/*; do
    name=$(basename "$binary")
    for library in $(objdump -p "$binary" | awk '$1 == "NEEDED" { print $2 }'); do
      # ldd names a library as "NAME => PATH", the loader by its path alone.
      path=$(ldd "$binary" | awk -v library="$library" '
        $1 == library && $2 == "=>" { print $3 }
        { n = split($1, part, "/") } n > 1 && part[n] == library { print $1 }')
      owners=$( [ -n "$path" ] && library_package "$path" | sed 's/: .*//; s/:[a-z0-9]*//g; s/,/ /g') ||
        { echo "$name needs $library, which no installed package holds"; status=1; continue; }
      found=
      for owner in $owners; do [[ $depends == *" $owner "* ]] && found=$owner; done
      [ -n "$found" ] ||
        { echo "$name needs $library, from $owners, but the package depends on none of them:$depends"; status=1; }
    done
  done
else
  echo "objdump is not installed: the libraries the programs need were not checked against Depends"
fi

if command -v lintian >/dev/null; then
  # Errors and warnings fail; overridden tags and notes do not.
  lintian --fail-on error,warning "$deb" >"$scratch/lintian.log" 2>&1 ||
    { echo "lintian finds fault with the package:"; cat "$scratch/lintian.log"; status=1; }
else
  echo "lintian is not installed: the package was not checked with it"
fi

doc=usr/share/doc/qbbs-config-dump
for f in "$doc/copyright" "$doc/changelog.gz" usr/share/lintian/overrides/qbbs-config-dump; do
  [ -f "$scratch/root/$f" ] || { echo "the package lacks /$f"; status=1; }
done
packaged_board="$scratch/root/$doc/examples"
for f in "$board"/*; do
  cmp -s "$f" "$packaged_board/$(basename "$f")" || { echo "/$doc/examples/$(basename "$f") differs from the demo board"; status=1; }
done
for p in "${programs[@]}"; do
  files=("usr/bin/$p" "usr/share/man/man1/$p.1.gz")
  [ "$p" = qbbsconf ] && files+=(usr/share/bash-completion/completions/qbbsconf
                                 usr/share/qbbs-config-dump/qbbsconf-2.schema.json usr/share/man/man5/qbbsconf.5.gz)
  for f in "${files[@]}"; do
    [ -f "$scratch/root/$f" ] || { echo "the package lacks /$f"; status=1; }
  done
  # The manual page's examples use the packaged demo board, and qbbsconf's
  # pages name the packaged schema.
  page=$(gzip -dc "$scratch/root/usr/share/man/man1/$p.1.gz" | sed 's/\\-/-/g')
  grep -qF "/$doc/examples" <<<"$page" || { echo "the manual page of $p does not point at /$doc/examples"; status=1; }
  if [ "$p" = qbbsconf ]; then
    schema=/usr/share/qbbs-config-dump/qbbsconf-2.schema.json
    grep -qF "$schema" <<<"$page" || { echo "qbbsconf(1) does not name $schema"; status=1; }
    page=$(gzip -dc "$scratch/root/usr/share/man/man5/qbbsconf.5.gz" | sed 's/\\-/-/g')
    grep -qF "$schema" <<<"$page" || { echo "qbbsconf(5) does not name $schema"; status=1; }
  fi
  if [ -z "${report[$p]:-}" ]; then
    echo "$p writes no demo-board report known here: only its files were checked"
    continue
  fi
  for where in packaged built; do
    mkdir -p "$scratch/$where/$p"
    binary="$scratch/root/usr/bin/$p"
    [ $where = built ] && binary="$built/$p"
    # A session of its own: no controlling terminal to clear.
    (cd "$scratch/$where/$p" && env -i PATH=/usr/bin:/bin QUICKBBS="$packaged_board/" setsid -w "$binary" \
       </dev/null >console 2>display) && ran=0 || ran=$?
    [ $ran -eq 0 ] || { echo "$where $p exited with status $ran"; cat "$scratch/$where/$p/display"; status=1; }
  done
  got="$scratch/packaged/$p/${report[$p]}"
  printf '\r\n%*s\xDB\xB0\xDB\xB0   %s   \xB0\xDB\xB0\xDB  \r\n' "${indent[$p]}" '' "${title[$p]}" >"$scratch/head"
  cmp -s "$scratch/head" <(head -c "$(stat -c %s "$scratch/head")" "$got") ||
    { echo "$p: the report does not open with an empty line and its title line"; status=1; }
  cmp -s "$got" "$scratch/built/$p/${report[$p]}" ||
    { echo "$p: the packaged program's report differs from the built one's"; status=1; }
done
exit $status
