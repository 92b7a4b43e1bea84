#!/usr/bin/env bash
# The Windows qbbsconf beside the Linux one on the same archives, made on
# Linux by the real tools (zip's store, deflate and bzip2, 7-Zip's
# Deflate64, arj -m0 to -m4, arc a, as and aq, tar, 7z, jlha, gzip, cpio)
# and by the tests' own shrink and implode encoders (era_samples), some
# inside others, beside a plain folder whose name no ANSI code page holds
# (Latin, Cyrillic and CJK letters), given to export on the command line:
# - `find` under Wine lists every board that the Linux build lists in an
#   archive it reads (ZIP but for bzip2, ARJ, ARC, and those inside them),
#   each line the same but for the path, whose separators are Windows'
#   "\"; every other archive is named on standard error with its reason,
#   "an LHA archive, which the Windows build of qbbsconf does not read";
# - `export LOCATION` under Wine, for each location it listed, gives the
#   document the Linux build gives, byte for byte, and so does a location
#   found from a path with a drive letter;
# - the damage sweep of ARJ and ARC runs under Wine on these archives
#   (windows_damage_unit_tests).
# Skips (status 77, "skipped: " and the reason) where the Linux build, Wine
# or a packer is missing.
# Usage: archives_under_wine_test.sh LINUX_BUILD WINDOWS_BUILD
set -uo pipefail
linux=$1
windows=$2
[ -n "$linux" ] && [ -x "$linux/bin/qbbsconf" ] && [ -x "$linux/tests/era_samples" ] || {
  echo "skipped: no Linux build of qbbsconf and era_samples named (configure with -DQBBS_HOST_BUILD=DIR, as make test-windows does)"
  exit 77
}
for tool in wine winepath python3 zip 7zz arj arc tar jlha gzip cpio; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
linux=$(cd "$linux" && pwd)
windows=$(cd "$windows" && pwd)
export WINEDEBUG=-all WINEDLLOVERRIDES=winedbg.exe=d LC_ALL=C.UTF-8

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The archives, each of the folder BBS.
src=$scratch/src
"$linux/tests/era_samples" "$src" || { echo "era_samples failed"; exit 1; }
coll=$scratch/coll
mkdir -p "$coll/Bücher-Доски-板" && cp -r "$src/BBS" "$coll/Bücher-Доски-板/BBS"
pack() {
  (cd "$src" && "$@") >>"$scratch/packers.log" 2>&1 || fail "packing: $*"
}
arcFiles=(EVENTCFG.DAT FILECFG.DAT MSGCFG.DAT QUICKCFG.DAT README.TXT)
pack zip -q -r -Z store STORE.ZIP BBS
pack zip -q -r -Z deflate DEFLATE.ZIP BBS
pack zip -q -r -Z bzip2 BZIP2.ZIP BBS
pack 7zz a -bd -tzip -mm=Deflate64 DEFLATE64.ZIP BBS
for m in 0 1 2 3 4; do pack arj a -y -r -m$m ARJ$m.ARJ BBS; done
(cd "$src/BBS" && arc a ../ARC.ARC "${arcFiles[@]}" && arc as ../ARCSTORE.ARC "${arcFiles[@]}" &&
  arc aq ../ARCSQ.ARC "${arcFiles[@]}") >>"$scratch/packers.log" 2>&1 || fail "packing with arc"
pack tar cf BOARD.TAR BBS
pack tar czf BOARD.TGZ BBS
pack 7zz a -bd BOARD.7Z BBS
pack jlha aq BOARD.LZH BBS
pack sh -c 'find BBS | cpio --quiet -o -H newc > BOARD.CPIO'
# Archives inside archives: a ZIP in an ARJ, an ARC in a ZIP, an LHA in a ZIP.
pack arj a -y -m1 NESTED.ARJ DEFLATE.ZIP
pack zip -q NESTED.ZIP ARC.ARC BOARD.LZH
for f in "$src"/*.ZIP "$src"/*.ARJ "$src"/*.ARC "$src"/BOARD.*; do cp "$f" "$coll/"; done

# find, from the folder above the collection, by both builds.
(cd "$scratch" && "$linux/bin/qbbsconf" find coll >linux.find 2>linux.errors)
(cd "$scratch" && wine "$windows/bin/qbbsconf.exe" find coll >windows.find 2>windows.errors)

# Each Linux line whose archive the Windows build reads, with the path's
# separators turned, is a Windows line, in the same order; each archive it
# does not read is named instead. The locations listed, one a line, for
# export below.
python3 - "$scratch" <<'PY' || failures=$((failures + 1))
import json, sys
scratch = sys.argv[1]
def lines(name):
    with open(f"{scratch}/{name}", encoding="utf-8") as f:
        return [json.loads(line) for line in f if line.strip()]
linux, windows = lines("linux.find"), lines("windows.find")
with open(f"{scratch}/windows.errors", encoding="utf-8") as f:
    errors = f.read()
unread = {"BZIP2.ZIP": "compressed with bzip2 (method 12), which the Windows build of qbbsconf does not read",
          "BOARD.TAR": "a tar archive, which the Windows build of qbbsconf does not read",
          "BOARD.TGZ": "compressed with gzip, which the Windows build of qbbsconf does not read",
          "BOARD.7Z": "a 7z archive, which the Windows build of qbbsconf does not read",
          "BOARD.LZH": "an LHA archive, which the Windows build of qbbsconf does not read",
          "BOARD.CPIO": "a cpio archive, which the Windows build of qbbsconf does not read"}
def archive(line):
    return line["path"].replace("\\", "/").split("/")[-1]
def inner(line):
    return line.get("inside", [""])[0]
expected = []
for line in linux:
    if archive(line) in unread or inner(line) in unread:
        continue
    turned = dict(line)
    turned["path"] = line["path"].replace("/", "\\")
    turned["location"] = turned["path"] + line["location"][len(line["path"]):]
    expected.append(turned)
failed = False
if windows != expected:
    failed = True
    print(f"FAIL: find lists {len(windows)} boards under Wine, {len(expected)} expected of the {len(linux)} on Linux")
    for want, got in zip(expected, windows):
        if want != got:
            print("  first difference:\n  want", json.dumps(want)[:300], "\n  got ", json.dumps(got)[:300])
            break
for name, reason in unread.items():
    said = "coll\\" + name + ": cannot be read: " + reason
    if name == "BZIP2.ZIP":
        said = "coll\\" + name + ":BBS/EVENTCFG.DAT: " + reason
    if said not in errors:
        failed = True
        print("FAIL: find under Wine does not say:", said)
if "coll\\NESTED.ZIP:BOARD.LZH: " + unread["BOARD.LZH"] not in errors:
    failed = True
    print("FAIL: find under Wine does not name the LHA archive inside NESTED.ZIP")
if len(windows) < 15:
    failed = True
    print(f"FAIL: only {len(windows)} boards found under Wine")
with open(f"{scratch}/locations", "w", encoding="utf-8") as out:
    for w, l in zip(windows, [l for l in linux if archive(l) not in unread and inner(l) not in unread]):
        out.write(w["location"] + "\t" + l["location"] + "\n")
print(f"find: {len(windows)} boards under Wine, as on Linux; {len(unread)} archives named as not read")
sys.exit(1 if failed else 0)
PY

# export of each location, by both builds, from the same folder.
exported=0
while IFS=$'\t' read -r windowsLocation linuxLocation; do
  (cd "$scratch" && "$linux/bin/qbbsconf" export "$linuxLocation" >linux.json 2>/dev/null)
  (cd "$scratch" && wine "$windows/bin/qbbsconf.exe" export "$windowsLocation" >windows.json 2>windows.export-errors)
  if [ ! -s linux.json ] && [ ! -s "$scratch/linux.json" ]; then fail "the Linux build exports nothing of $linuxLocation"; fi
  cmp -s "$scratch/linux.json" "$scratch/windows.json" ||
    fail "export $windowsLocation under Wine differs from Linux's: $(head -c 300 "$scratch/windows.export-errors")"
  exported=$((exported + 1))
done <"$scratch/locations"
echo "export: $exported locations under Wine, each document the Linux build's byte for byte"

# A path with a drive letter: find keeps it, and export takes the location
# back, the drive's colon and all.
drive=$(winepath -w "$coll" 2>/dev/null)
(cd "$scratch" && wine "$windows/bin/qbbsconf.exe" find "$drive" >drive.find 2>/dev/null)
location=$(python3 -c '
import json, sys
for line in open(sys.argv[1], encoding="utf-8"):
    board = json.loads(line)
    if board["path"].endswith("\\ARJ1.ARJ"):
        print(board["location"])
        break' "$scratch/drive.find")
case $location in
  [A-Z]:\\*ARJ1.ARJ:BBS) ;;
  *) fail "find $drive lists ARJ1.ARJ's board at \"$location\"" ;;
esac
(cd "$scratch" && wine "$windows/bin/qbbsconf.exe" export "$location" >drive.json 2>drive.errors)
(cd "$scratch" && "$linux/bin/qbbsconf" export coll/ARJ1.ARJ:BBS >linux.json)
cmp -s "$scratch/drive.json" "$scratch/linux.json" || fail "export $location: $(cat "$scratch/drive.errors")"

# The damage sweep of ARJ and ARC under Wine.
samples=$(winepath -w "$src")
QBBS_ERA_ARCHIVES=$samples wine "$windows/tests/windows_damage_unit_tests.exe" >"$scratch/damage.log" 2>&1
damage_status=$?
passed=$(grep -c '^\[  PASSED  \]' "$scratch/damage.log")
skipped=$(grep -c '^\[  SKIPPED \]' "$scratch/damage.log")
if [ "$damage_status" -ne 0 ] || [ "$passed" -eq 0 ] || [ "$skipped" -ne 0 ]; then
  fail "the damage sweep under Wine:"
  tail -30 "$scratch/damage.log"
else
  grep -E '^(ARJ|ARC)' "$scratch/damage.log" | sed 's/^/damage: /'
fi

[ $failures -eq 0 ] || { echo "$failures failures"; exit 1; }
echo "all passed"
