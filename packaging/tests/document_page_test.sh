#!/usr/bin/env bash
# The manual page of the document, made at build time: it renders with no
# warning from groff (all warnings on) and from man, has the sections a
# reader looks for, and carries the schema's description of every member,
# word for word as roff writes it, with no placeholder left unfilled.
# Usage: document_page_test.sh SCHEMA PAGE
set -euo pipefail
schema=$1 page=$2
status=0
warnings=$(groff -ww -man -z "$page" 2>&1) || { echo "$page: groff failed"; status=1; }
[ -z "$warnings" ] || { echo "$page: groff warns:"; echo "$warnings"; status=1; }
if command -v man >/dev/null; then
  warnings=$(LC_ALL=C.UTF-8 MANROFFOPT=-ww MANWIDTH=80 man -l "$page" 2>&1 >/dev/null) ||
    { echo "$page: man -l failed"; status=1; }
  [ -z "$warnings" ] || { echo "$page: man -l warns:"; echo "$warnings"; status=1; }
fi
for section in NAME DESCRIPTION MEMBERS FILES EXAMPLES "SEE ALSO"; do
  grep -q "^\.SH \"\?$section\"\?$" "$page" || { echo "$page: no $section section"; status=1; }
done
# The schema's installed path is filled in.
! grep -n '@[A-Z_]*@' "$page" || { echo "$page: a placeholder is left unfilled"; status=1; }
if ! command -v python3 >/dev/null; then
  echo "python3 is not installed: the page's members were not compared with the schema"
  exit $status
fi
python3 - "$schema" "$page" <<'PYTHON' || status=1
import json, sys
schema = json.load(open(sys.argv[1], encoding='utf-8'))
lines = set(open(sys.argv[2], encoding='utf-8').read().split('\n'))
missing = []
# The members of an object schema, those of the record definitions, and
# those below them.
def walk(node, path):
    for name, member in node.get('properties', {}).items():
        roff = member['description'].replace('\\', '\\e').replace('-', '\\-')
        if roff not in lines:
            missing.append(path + '/' + name)
        walk(member, path + '/' + name)
    for name, definition in node.get('$defs', {}).items():
        walk(definition, path + '/$defs/' + name)
walk(schema, '')
for place in missing:
    print('the page does not describe the member at', place, 'as the schema does')
sys.exit(1 if missing else 0)
PYTHON
exit $status
