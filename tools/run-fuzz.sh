#!/usr/bin/env bash
# Runs the fuzz targets found in the given build folder over their seed
# corpora (fuzz/corpus/<name>/). New inputs go to a scratch corpus under the
# build folder, so the repository's seeds change only by hand.
#
#   FUZZ_SMOKE=1   one target after another, each for FUZZ_SECONDS (CI)
#   otherwise      all targets at once for FUZZ_SECONDS and/or FUZZ_RUNS; a
#                  table of runs, runs/s and seconds closes it.
#   FUZZ_TARGETS   names of the targets to run (board_shape ...), default all
#   FUZZ_CPUS      a core list for taskset (0-5), default any core
#   FUZZ_JOBS      processes per target sharing one scratch corpus; FUZZ_RUNS
#                  is split among them, so it stays the total per target
#   FUZZ_TABLE=1   only print the table from the logs of an earlier run
#
# A worker sent SIGUSR1 stops at once with its figures, as at the end of a run.
# The whole script is one function, read before it runs: bash reads a script
# as it goes, and an edit during an hours-long run would otherwise change it.
main() {
set -uo pipefail
bin_dir=$(cd "${1:?usage: run-fuzz.sh BUILD/fuzz}" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${FUZZ_SECONDS:-}
runs=${FUZZ_RUNS:-}
smoke=${FUZZ_SMOKE:-}
only=${FUZZ_TARGETS:-}
cpus=${FUZZ_CPUS:-}
jobs=${FUZZ_JOBS:-1}
if [ -z "$seconds" ] && [ -z "$runs" ]; then seconds=60; fi
[[ "$jobs" =~ ^[1-9][0-9]*$ ]] || { echo "FUZZ_JOBS must be a positive number"; exit 2; }
out="$bin_dir/runs"

export QT_QPA_PLATFORM=offscreen
# Freed memory stays mapped: returning it to the system on every sweep stalls
# for seconds in madvise on a busy machine and reads as a hang. A 32 MB
# quarantine (still many inputs' worth of freed blocks) keeps the heap in
# pages already touched: with the default 256 MB every input faulted in
# fresh pages, which made the harnesses about a third slower.
asan=detect_leaks=1:abort_on_error=1:allocator_release_to_os_interval_ms=-1:quarantine_size_mb=32
# Long runs keep no malloc/free stacks: unwinding by frame pointers through
# the Qt libraries gives a new stack nearly every time and ASan keeps each one
# for good, so a custom-boards run grew by 0.8 MB a thousand inputs, would
# have reached the memory limit after about 2.5 million and ran slower as it
# grew. The crash report still has the stack of the fault; for the stacks of
# a block's allocation and release, run the saved input alone
# (build/fuzz/fuzz/fuzz_<name> INPUT).
[ -z "$smoke" ] && asan+=:malloc_context_size=0
export ASAN_OPTIONS=${ASAN_OPTIONS:-$asan}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# The time-out is wall-clock time: on a loaded machine a niced run can wait
# seconds for a core, so only an input that stays stuck counts as a hang.
opts=("-timeout=${FUZZ_TIMEOUT:-120}" -rss_limit_mb=2048 -print_final_stats=1 -max_len=65536)
[ -n "$seconds" ] && opts+=("-max_total_time=$seconds")

targets=()
if [ -n "$only" ]; then
  for name in $only; do
    b="$bin_dir/fuzz_$name"
    [ -x "$b" ] && [ -f "$b" ] || { echo "no fuzz target $name in $bin_dir"; exit 1; }
    targets+=("$b")
  done
else
  for b in "$bin_dir"/fuzz_*; do
    [ -x "$b" ] && [ -f "$b" ] && targets+=("$b")
  done
fi
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets in $bin_dir"; exit 1; }

prefix=()
if [ -n "$cpus" ]; then
  command -v taskset >/dev/null || { echo "FUZZ_CPUS needs taskset"; exit 2; }
  prefix=(taskset -c "$cpus")
fi
# Long runs give way to everything else on a shared machine.
[ -z "$smoke" ] && command -v nice >/dev/null && prefix+=(nice -n 19)

mkdir -p "$out"
target_name() { local n; n=$(basename "$1"); echo "${n#fuzz_}"; }

# Runs are summed over a target's workers, and so are their rates; seconds
# are the longest worker's (from its rate when it was stopped early).
print_table() {
  printf '%-20s %5s %12s %10s %8s\n' target jobs runs runs/s seconds
  for b in "${targets[@]}"; do
    name=$(target_name "$b")
    for log in "$out/$name".[0-9]*.log; do
      [ -f "$log" ] && awk '
        /^stat::number_of_executed_units:/ { r = $2 }
        /^stat::average_exec_per_sec:/     { s = $2 }
        /^Done [0-9]+ runs in [0-9]+ second/ { t = $5 }
        END { if (t == "" && s > 0) t = int(r / s + 0.5); print r, s, t }' "$log"
    done | awk -v name="$name" '
      { n++; if ($1 != "") { r += $1; nr++ } if ($2 != "") { s += $2; ns++ } if ($3 != "" && $3 + 0 >= t) { t = $3 + 0; nt++ } }
      END { printf "%-20s %5d %12s %10s %8s\n", name, n, nr ? r : "?", ns ? s : "?", nt ? t : "?" }'
  done
  [ -s "$out/loadavg.log" ] && awk '{ n++; sum += $1; if (n == 1 || $1 > max) max = $1; if (n == 1 || $1 < min) min = $1 }
       END { if (n) printf "load average (1 min) while running: min %.2f, mean %.2f, max %.2f over %d samples\n", min, sum / n, max, n }' "$out/loadavg.log"
}

# Worker j of a target: its share of FUZZ_RUNS (the first takes the rest of
# the division) and its own log.
run_worker() {
  local b=$1 j=$2 name
  name=$(target_name "$b")
  local seeds="$root/fuzz/corpus/$name" scratch="$out/corpus-$name" log="$out/$name.$j.log"
  mkdir -p "$scratch"
  [ -d "$seeds" ] || { echo "$name: no seed corpus in fuzz/corpus/$name" >"$log"; return 1; }
  local mine=()
  if [ -n "$runs" ]; then
    local share=$((runs / jobs))
    [ "$j" = 0 ] && share=$((share + runs % jobs))
    mine=("-runs=$share")
  fi
  ( cd "$out" && "${prefix[@]}" "$b" "${opts[@]}" "${mine[@]}" -artifact_prefix="$out/$name-" \
      "$scratch" "$seeds" ) >"$log" 2>&1
}

run_target() {
  local b=$1 j pids=() failed=0
  for ((j = 0; j < jobs; j++)); do run_worker "$b" "$j" & pids+=($!); done
  for p in "${pids[@]}"; do wait "$p" || failed=1; done
  return $failed
}

report_failure() {
  local name=$1 j
  for ((j = 0; j < jobs; j++)); do
    if ! grep -q '^Done [0-9]* runs' "$out/$name.$j.log" 2>/dev/null; then
      echo "--- $out/$name.$j.log"; tail -40 "$out/$name.$j.log"
    fi
  done
}

if [ -n "${FUZZ_TABLE:-}" ]; then print_table; exit 0; fi

# The 1-minute load average, sampled while the targets run.
load_log="$out/loadavg.log"
: >"$load_log"
( while sleep 15; do cut -d' ' -f1 /proc/loadavg >>"$load_log"; done ) &
sampler=$!
trap 'kill $sampler 2>/dev/null' EXIT
cut -d' ' -f1 /proc/loadavg >>"$load_log"

failed=0
if [ -n "$smoke" ]; then
  for b in "${targets[@]}"; do
    name=$(target_name "$b")
    if run_target "$b"; then echo "fuzz $name: ok"; else echo "fuzz $name: FAILED"; report_failure "$name"; failed=1; fi
  done
else
  pids=()
  for b in "${targets[@]}"; do run_target "$b" & pids+=($!); done
  i=0
  for b in "${targets[@]}"; do
    name=$(target_name "$b")
    if ! wait "${pids[$i]}"; then echo "fuzz $name: FAILED (see $out/$name.*.log)"; report_failure "$name"; failed=1; fi
    i=$((i + 1))
  done
fi
cut -d' ' -f1 /proc/loadavg >>"$load_log"

print_table
exit $failed
}
main "$@"
