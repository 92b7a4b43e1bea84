#!/usr/bin/env bash
# Run by ctest after the tests (CTEST_CUSTOM_POST_TEST): names each test that
# skipped and why, from ctest's log of the run. ctest marks a test skipped
# when its output matches its skip expression: GoogleTest's "[  SKIPPED ]",
# whose reason is the line after "file:line: Skipped", and a script's line
# "skipped: REASON". Last comes one line: how many tests skipped, and the
# Debian packages of the missing tools their reasons name, which would run
# those that skipped for want of them.
# Usage: skip_reasons.sh BUILD_DIR
set -uo pipefail
log=$1/Testing/Temporary/LastTest.log
# The run still in progress writes to the .tmp file, renamed when ctest ends.
[ -f "$log.tmp" ] && log=$log.tmp
[ -f "$log" ] || exit 0
reasons=$(awk '
  /^[0-9]+\/[0-9]+ Test: / { sub(/^[0-9]+\/[0-9]+ Test: /, ""); name = $0; reason = ""; after = 0; next }
  after { if ($0 !~ /^\[  SKIPPED \]/) reason = $0; after = 0 }
  /: Skipped$/ { after = 1 }
  /^skipped: / { reason = substr($0, 10) }
  /^Skip regular expression found in output/ { print name "\t" (reason == "" ? "(no reason given)" : reason) }
' "$log")
total=$(grep -c '^[0-9]*/[0-9]* Test: ' "$log")
if [ -z "$reasons" ]; then
  echo "0 of $total tests skipped"
  exit 0
fi
echo "Skipped tests, and why:"
sed 's/^/  /; s/\t/: /' <<<"$reasons"

# The tools the tests' reasons name ("no TOOL on the PATH", "TOOL is not
# installed") and the Debian package of each.
declare -A package_of=(
  [7zz]=7zip [arc]=arc [arj]=arj [bsdtar]=libarchive-tools [bzip2]=bzip2 [cpio]=cpio [groff]=groff-base [gzip]=gzip
  [jlha]=jlha-utils [lhasa]=lhasa [lintian]=lintian [lzop]=lzop [man]=man-db [node]=nodejs [nomarch]=nomarch
  [npm]=npm [prlimit]=util-linux [python3]=python3 [script]=bsdutils [strace]=strace [tar]=tar
  [taskset]=util-linux [timeout]=coreutils [unshare]=util-linux [unzip]=unzip [wine]=wine [xz]=xz-utils [zip]=zip [zstd]=zstd)
# missing_packages REASON: the packages of the tools REASON names, one a
# line: of "no A or B on the PATH", those not on the PATH now; ajv comes
# from npm, jsonschema is Python's.
missing_packages() {
  local reason=$1 tools tool known=() absent=()
  case $reason in
    "ajv is not on the PATH"*) command -v npm >/dev/null || echo npm; return ;;
    *"has no jsonschema"*) echo python3-jsonschema; return ;;
  esac
  tools=$(sed -nE 's/^no (.*) on the PATH.*/\1/p; s/^([^ ]+) is not installed.*/\1/p; s/^([^ ]+) is on the PATH but ([^ ]+) is not.*/\2/p' <<<"$reason" |
    sed 's/ or / /g')
  for tool in $tools; do
    [ -n "${package_of[$tool]:-}" ] || continue
    known+=("${package_of[$tool]}")
    command -v "$tool" >/dev/null || absent+=("${package_of[$tool]}")
  done
  [ ${#absent[@]} -gt 0 ] || absent=("${known[@]}")
  [ ${#absent[@]} -eq 0 ] || printf '%s\n' "${absent[@]}"
}
skipped=0 for_packages=0 ajv=0
declare -A wanted=()
while IFS= read -r line; do
  reason=${line#*$'\t'}
  skipped=$((skipped + 1))
  [[ $reason == "ajv is not on the PATH"* ]] && ajv=1
  packages=$(missing_packages "$reason")
  [ -n "$packages" ] || [[ $reason == "ajv is not on the PATH"* ]] || continue
  for_packages=$((for_packages + 1))
  for p in $packages; do wanted[$p]=1; done
done <<<"$reasons"
names=$(printf '%s\n' "${!wanted[@]}" | sort | tr '\n' ' ')
names=${names% }
others=$((skipped - for_packages))
if [ "$for_packages" -eq 0 ]; then
  echo "$skipped of $total tests skipped, none for want of a package (why: above)"
else
  run="apt-get install $names"
  [ -n "$names" ] || run=
  if [ "$ajv" -eq 1 ]; then run="${run:+$run, then }npm install -g ajv-cli@5 ajv@8"; fi
  echo "$skipped of $total tests skipped; $for_packages of them would run after: $run; $others for other reasons (above)"
fi
exit 0
