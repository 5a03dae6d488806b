#!/usr/bin/env bash
# Runs every fuzz target found in the given build folder over its seed corpus
# (fuzz/corpus/<name>/). New inputs go to a scratch corpus under the build
# folder, so the repository's seeds change only by hand.
#
#   FUZZ_SMOKE=1   one target after another, each for FUZZ_SECONDS (CI)
#   otherwise      all targets at once, one process each, for FUZZ_SECONDS
#                  and/or FUZZ_RUNS; a table of runs and runs/s closes it.
set -uo pipefail
bin_dir=$(cd "${1:?usage: run-fuzz.sh BUILD/fuzz}" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${FUZZ_SECONDS:-}
runs=${FUZZ_RUNS:-}
smoke=${FUZZ_SMOKE:-}
if [ -z "$seconds" ] && [ -z "$runs" ]; then seconds=60; fi

export QT_QPA_PLATFORM=offscreen
# Freed memory stays mapped: returning it to the system on every sweep stalls
# for seconds in madvise on a busy machine and reads as a hang.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:allocator_release_to_os_interval_ms=-1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# The time-out is wall-clock time: on a loaded machine a niced run can wait
# seconds for a core, so only an input that stays stuck counts as a hang.
opts=("-timeout=${FUZZ_TIMEOUT:-120}" -rss_limit_mb=2048 -print_final_stats=1 -max_len=65536)
[ -n "$seconds" ] && opts+=("-max_total_time=$seconds")
[ -n "$runs" ] && opts+=("-runs=$runs")

targets=()
for b in "$bin_dir"/fuzz_*; do
  [ -x "$b" ] && [ -f "$b" ] && targets+=("$b")
done
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets in $bin_dir"; exit 1; }

out="$bin_dir/runs"
mkdir -p "$out"
run_one() {
  local b=$1 name
  name=$(basename "$b"); name=${name#fuzz_}
  local seeds="$root/fuzz/corpus/$name" scratch="$out/corpus-$name"
  mkdir -p "$scratch"
  [ -d "$seeds" ] || { echo "$name: no seed corpus in fuzz/corpus/$name" >"$out/$name.log"; return 1; }
  # Long runs give way to everything else on a shared machine.
  local nice=()
  [ -z "$smoke" ] && command -v nice >/dev/null && nice=(nice -n 19)
  ( cd "$out" && "${nice[@]}" "$b" "${opts[@]}" -artifact_prefix="$out/$name-" "$scratch" "$seeds" ) >"$out/$name.log" 2>&1
}

failed=0
if [ -n "$smoke" ]; then
  for b in "${targets[@]}"; do
    name=$(basename "$b"); name=${name#fuzz_}
    if run_one "$b"; then echo "fuzz $name: ok"; else echo "fuzz $name: FAILED"; tail -40 "$out/$name.log"; failed=1; fi
  done
else
  pids=()
  for b in "${targets[@]}"; do run_one "$b" & pids+=($!); done
  i=0
  for b in "${targets[@]}"; do
    name=$(basename "$b"); name=${name#fuzz_}
    if ! wait "${pids[$i]}"; then echo "fuzz $name: FAILED (see $out/$name.log)"; tail -40 "$out/$name.log"; failed=1; fi
    i=$((i + 1))
  done
fi

printf '%-20s %12s %10s %8s\n' target runs runs/s seconds
for b in "${targets[@]}"; do
  name=$(basename "$b"); name=${name#fuzz_}
  log="$out/$name.log"
  r=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  s=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  t=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -1)
  printf '%-20s %12s %10s %8s\n' "$name" "${r:-?}" "${s:-?}" "${t:-?}"
done
exit $failed
