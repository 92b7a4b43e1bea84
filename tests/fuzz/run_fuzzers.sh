#!/usr/bin/env bash
# Runs every fuzz target built in BUILD_DIR/fuzz for FUZZ_SECONDS (default
# 60) each, all at once, and fails when any of them finds a crash, a leak or
# a sanitizer report. Usage: run_fuzzers.sh BUILD_DIR
set -uo pipefail
dir="$1/fuzz"
seconds="${FUZZ_SECONDS:-60}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"

pids=()
programs=()
for seed in "$dir"/seed/*/; do
  program=$(basename "$seed")
  [ -x "$dir/fuzz_$program" ] || { echo "no fuzz target for $program" >&2; exit 1; }
  # Inputs somewhat longer than the seed, so files with trailing bytes are tried too.
  largest=$(stat -c %s "$seed"* | sort -n | tail -1)
  mkdir -p "$dir/corpus/$program" "$dir/findings/$program"
  "$dir/fuzz_$program" -max_total_time="$seconds" -max_len=$((largest + 64)) -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$dir/findings/$program/" \
    "$dir/corpus/$program" "$seed" >"$dir/$program.log" 2>&1 &
  pids+=($!)
  programs+=("$program")
done
[ ${#pids[@]} -gt 0 ] || { echo "no fuzz targets in $dir" >&2; exit 1; }

failed=0
for i in "${!pids[@]}"; do
  program=${programs[$i]}
  if wait "${pids[$i]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$dir/$program.log" | grep -o '[0-9]*$')
    echo "fuzz_$program: ${runs:-?} executions in ${seconds} s, no findings"
  else
    failed=1
    echo "fuzz_$program FAILED; log: $dir/$program.log, inputs: $dir/findings/$program/" >&2
    tail -40 "$dir/$program.log" >&2
  fi
done
exit $failed
