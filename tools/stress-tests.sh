#!/usr/bin/env bash
# Runs the test programs of a build many times at once, with busy loops
# beside them, and lists every test that failed even once. A test that
# passes on a quiet machine and fails here depends on timing or load (or on
# what an earlier test left behind, with STRESS_REPEAT above 1).
#
#   tools/stress-tests.sh [BUILD_DIR]      default build/asan
#
#   STRESS_COPIES   copies of each program started at once (default 16)
#   STRESS_ROUNDS   rounds per program (default 3)
#   STRESS_BUSY     busy loops running the whole time (default: the core count)
#   STRESS_PROGRAMS names of the programs (test_mainwindow ...), default every
#                   test_* of the build except test_cpu, which has no timers,
#                   sockets or windows and only costs time here
#   STRESS_FILTER   a --gtest_filter for every copy (default all tests)
#   STRESS_REPEAT   --gtest_repeat for every copy (default 1)
#
# Logs go to BUILD_DIR/stress/; the closing list gives each failed test with
# the number of copies it failed in. Exit status 1 when anything failed or a
# copy died without a test to blame (then the log is named).
main() {
set -uo pipefail
build=$(cd "${1:-build/asan}" && pwd) || exit 2
copies=${STRESS_COPIES:-16}
rounds=${STRESS_ROUNDS:-3}
busy=${STRESS_BUSY:-$(nproc 2>/dev/null || echo 2)}
filter=${STRESS_FILTER:-*}
repeat=${STRESS_REPEAT:-1}
programs=${STRESS_PROGRAMS:-}
for n in "$copies" "$rounds" "$repeat"; do
    [[ "$n" =~ ^[1-9][0-9]*$ ]] || { echo "STRESS_COPIES, STRESS_ROUNDS and STRESS_REPEAT are positive numbers"; exit 2; }
done
[[ "$busy" =~ ^[0-9]+$ ]] || { echo "STRESS_BUSY is a number"; exit 2; }
if [ -z "$programs" ]; then
    for p in "$build"/tests/test_*; do
        [ -f "$p" ] && [ -x "$p" ] && [ "$(basename "$p")" != test_cpu ] && programs="$programs $(basename "$p")"
    done
fi
[ -n "$programs" ] || { echo "no test programs in $build/tests"; exit 2; }

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
out="$build/stress"
rm -rf "$out"
mkdir -p "$out"

busy_pids=()
pids=()
stop_busy() {
    for pid in "${busy_pids[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${busy_pids[@]}"; do wait "$pid" 2>/dev/null; done
    busy_pids=()
}
# Stopped from outside: the copies under way end too.
trap 'for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done; stop_busy; exit 130' INT TERM
for ((i = 0; i < busy; ++i)); do
    sh -c 'while :; do :; done' &
    busy_pids+=($!)
done

echo "stress: $copies copies x $rounds rounds of:$programs; $busy busy loops; filter $filter; repeat $repeat"
for prog in $programs; do
    for ((r = 1; r <= rounds; ++r)); do
        start=$(date +%s)
        pids=()
        for ((c = 1; c <= copies; ++c)); do
            log="$out/$prog.r$r.c$c.log"
            "$build/tests/$prog" --gtest_filter="$filter" --gtest_repeat="$repeat" >"$log" 2>&1 &
            pids+=($!)
        done
        failed=0
        for ((c = 1; c <= copies; ++c)); do
            wait "${pids[c - 1]}"
            status=$?
            echo "$status" >"$out/$prog.r$r.c$c.status"
            [ "$status" = 0 ] || failed=$((failed + 1))
        done
        echo "$prog round $r: $failed of $copies copies failed ($(($(date +%s) - start)) s)"
    done
done
stop_busy

# A failed test prints "[  FAILED  ] Suite.Name (N ms)" once as it ends; the
# summary repeats it without the time, so only lines with a time count.
bad=0
summary=$(grep -h -E '^\[  FAILED  \] [^ ]+ \([0-9]+ ms\)$' "$out"/*.log 2>/dev/null |
          sed -E 's/^\[  FAILED  \] ([^ ]+) .*/\1/' | sort | uniq -c | sort -rn)
if [ -n "$summary" ]; then
    bad=1
    echo "failed tests (failures, across all copies and repeats):"
    echo "$summary"
fi
for s in "$out"/*.status; do
    [ "$(cat "$s")" = 0 ] && continue
    log=${s%.status}.log
    if ! grep -q -E '^\[  FAILED  \] [^ ]+ \([0-9]+ ms\)$' "$log"; then
        bad=1
        last=$(grep -E '^\[ RUN      \] ' "$log" | tail -1 | sed -E 's/^\[ RUN      \] //')
        echo "died without a failed test (exit $(cat "$s"), last started: ${last:-none}): $log"
    fi
done
[ "$bad" = 0 ] && echo "stress: no test failed"
return $bad
}
main "$@"
