#!/usr/bin/env bash
# The bash completion of qbbsconf offers the subcommands that `qbbsconf
# --help` names and its two options first, then each subcommand's options
# (--help among them, and every option its usage lists) and, in a folder with a file and a subfolder, file or
# folder names as its operands take them.
# Usage: bash_completion_test.sh COMPLETION QBBSCONF
set -euo pipefail
completion=$1 qbbsconf=$(realpath "$2")
# shellcheck source=/dev/null
source "$completion"
status=0

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/board" "$scratch/two words"
touch "$scratch/doc.json"
cd "$scratch"

# complete "COMMAND LINE" EXPECTED...: the line's last word (empty after a
# trailing space) is the one completed.
complete_line() {
  local line=$1
  shift
  read -ra COMP_WORDS <<<"$line"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  set +e  # as bash runs a completion
  _qbbsconf
  set -e
  local got want
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort)
  want=$(printf '%s\n' "$@" | sort)
  [ "$got" = "$want" ] || { echo "'$line': offered [$(echo $got)], expected [$(echo $want)]"; status=1; }
}

# The subcommands are those of the usage text ("qbbsconf WORD ...").
subcommands=$("$qbbsconf" --help | sed -n 's/^\(Usage:\)\? *qbbsconf \([a-z][a-z]*\).*/\2/p')
[ -n "$subcommands" ] || { echo "qbbsconf --help names no subcommand"; exit 1; }
# shellcheck disable=SC2086
complete_line "qbbsconf " $subcommands --help --version
complete_line "qbbsconf --v" --version
complete_line "qbbsconf ex" export
complete_line "qbbsconf nonsense " 
complete_line "qbbsconf he" help
commands=$(grep -vx help <<<"$subcommands")
# shellcheck disable=SC2086
complete_line "qbbsconf help " $commands
complete_line "qbbsconf help ex" export
complete_line "qbbsconf help export " 

complete_line "qbbsconf export " board doc.json "two words"
complete_line "qbbsconf export b" board
complete_line "qbbsconf export board " -o --output
complete_line "qbbsconf export --" --output --help
complete_line "qbbsconf export -" -o --output --help
# -o and --output take a file, which is no operand.
complete_line "qbbsconf export -o " board doc.json "two words"
complete_line "qbbsconf export board --output d" doc.json
complete_line "qbbsconf export -o doc.json " board doc.json "two words"
complete_line "qbbsconf export -o doc.json board " -o --output
# Every option that export's usage lists is offered.
export_options=$("$qbbsconf" export --help | grep -oE '^  -[a-z-]+( [A-Z]+)?(, --[a-z-]+)?' |
  grep -oE -- '-{1,2}[a-z][a-z-]*' | grep -vx -e -h -e --help)
[ -n "$export_options" ] || { echo "qbbsconf export --help names no option"; exit 1; }
# shellcheck disable=SC2086
complete_line "qbbsconf export -" $export_options --help

complete_line "qbbsconf find " board doc.json "two words"
complete_line "qbbsconf find board d" doc.json
complete_line "qbbsconf find -" -j --jobs --shard --help
complete_line "qbbsconf find --" --jobs --shard --help
# -j and --jobs take a number of processes (the processors offered),
# --shard a K/N: no operand.
complete_line "qbbsconf find -j " "$(nproc)"
complete_line "qbbsconf find board --jobs " "$(nproc)"
complete_line "qbbsconf find --shard "
complete_line "qbbsconf find -j 2 --shard 1/2 " board doc.json "two words"
complete_line "qbbsconf find --shard 1/2 b" board

complete_line "qbbsconf import " board doc.json "two words"
complete_line "qbbsconf import d" doc.json
complete_line "qbbsconf import doc.json " board "two words"
complete_line "qbbsconf import --force doc.json " board "two words"
complete_line "qbbsconf import doc.json board " --force --follow-links --dry-run
complete_line "qbbsconf import doc.json board --" --force --follow-links --dry-run --help
complete_line "qbbsconf import --" --force --follow-links --dry-run --help
complete_line "qbbsconf import --f" --force --follow-links
complete_line "qbbsconf import --fol" --follow-links
complete_line "qbbsconf import doc.json board --d" --dry-run
complete_line "qbbsconf import --force doc.json board --fol" --follow-links
# Every option that import's usage lists is offered.
import_options=$("$qbbsconf" import --help | sed -n 's/^  \(--[a-z-]*\).*/\1/p')
[ -n "$import_options" ] || { echo "qbbsconf import --help names no option"; exit 1; }
# shellcheck disable=SC2086
complete_line "qbbsconf import --" $import_options --help
# Every option that find's usage lists is offered.
find_options=$("$qbbsconf" find --help | grep -oE -- '(^  |, )-{1,2}[a-z][a-z-]*' |
  grep -oE -- '-{1,2}[a-z][a-z-]*' | grep -vx -e -h -e --help | sort -u)
[ -n "$find_options" ] || { echo "qbbsconf find --help names no option"; exit 1; }
# shellcheck disable=SC2086
complete_line "qbbsconf find -" $find_options --help

complete_line "qbbsconf rec" recover
complete_line "qbbsconf recover " board "two words"
complete_line "qbbsconf recover b" board
complete_line "qbbsconf recover d" 
complete_line "qbbsconf recover board " 
complete_line "qbbsconf recover --" --help

complete_line "qbbsconf ch" check
complete_line "qbbsconf check " board doc.json "two words"
complete_line "qbbsconf check d" doc.json
complete_line "qbbsconf check doc.json " 
complete_line "qbbsconf check --" --help

complete_line "qbbsconf sc" schema
complete_line "qbbsconf schema " 
complete_line "qbbsconf schema --" --help
exit $status
