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
#                   test program of the build except test_cpu, which has no
#                   timers, sockets or windows and only costs time here
#   STRESS_FILTER   a --gtest_filter for every copy (default all tests)
#   STRESS_REPEAT   --gtest_repeat for every copy (default 1)
#   STRESS_TIMEOUT  seconds one copy may run before it is stopped and its
#                   running test named as hung (default 2700)
#   STRESS_JOBS     build jobs (default: the core count)
#   STRESS_BUILD    0 runs the programs as they are built (default 1: builds
#                   the programs it runs, and only those, first)
#
# Logs go to BUILD_DIR/stress/; the closing list gives each failed test with
# the number of copies it failed in and the log of each failure. Exit status
# 1 when anything failed, hung or died without a test to blame, 2 when the
# run could not start (an unknown program name, a failed build).
main() {
set -uo pipefail
build=$(cd "${1:-build/asan}" && pwd) || exit 2
copies=${STRESS_COPIES:-16}
rounds=${STRESS_ROUNDS:-3}
busy=${STRESS_BUSY:-$(nproc 2>/dev/null || echo 2)}
filter=${STRESS_FILTER:-*}
repeat=${STRESS_REPEAT:-1}
limit=${STRESS_TIMEOUT:-2700}
jobs=${STRESS_JOBS:-$(nproc 2>/dev/null || echo 2)}
programs=${STRESS_PROGRAMS:-}
for n in "$copies" "$rounds" "$repeat" "$limit" "$jobs"; do
    [[ "$n" =~ ^[1-9][0-9]*$ ]] || {
        echo "STRESS_COPIES, STRESS_ROUNDS, STRESS_REPEAT, STRESS_TIMEOUT and STRESS_JOBS are positive numbers"
        exit 2
    }
done
[[ "$busy" =~ ^[0-9]+$ ]] || { echo "STRESS_BUSY is a number"; exit 2; }

# The test programs the build knows, built or not (the build's own list of
# targets: the client's test_* programs and the server's test_server_*).
known=$(cmake --build "$build" --target help 2>/dev/null |
        sed -E -n 's/^(\.\.\. )?(test_[A-Za-z0-9_]+)(:.*| .*)?$/\2/p' | grep -v '_autogen$' | sort -u | tr '\n' ' ')
[ -n "$known" ] || { echo "no test programs in the build at $build"; exit 2; }
if [ -z "$programs" ]; then
    for p in $known; do
        [ "$p" != test_cpu ] && programs="$programs $p"
    done
else
    for p in $programs; do
        case " $known " in
            *" $p "*) ;;
            *) echo "unknown test program: $p (the build has: $known)"; exit 2 ;;
        esac
    done
fi
if [ "${STRESS_BUILD:-1}" != 0 ]; then
    # shellcheck disable=SC2086 # one target per word
    cmake --build "$build" -j "$jobs" --target $programs || { echo "stress: the build failed"; exit 2; }
fi
# Where a program lies: the server's under tests/server/.
binary() { case $1 in test_server_*) echo "$build/tests/server/$1" ;; *) echo "$build/tests/$1" ;; esac; }
for p in $programs; do
    [ -x "$(binary "$p")" ] || { echo "not built: $p (run without STRESS_BUILD=0)"; exit 2; }
done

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

echo "stress: $copies copies x $rounds rounds of:$programs; $busy busy loops; filter $filter; repeat $repeat; $limit s per copy"
for prog in $programs; do
    for ((r = 1; r <= rounds; ++r)); do
        start=$(date +%s)
        pids=()
        for ((c = 1; c <= copies; ++c)); do
            log="$out/$prog.r$r.c$c.log"
            # A hung copy is stopped (SIGTERM, then SIGKILL 30 s later) and
            # ends with status 124 or 137.
            timeout -k 30 "$limit" "$(binary "$prog")" --gtest_filter="$filter" --gtest_repeat="$repeat" >"$log" 2>&1 &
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
# A parameterised test's line names its parameter before the time.
ended='^\[ +(OK|FAILED|SKIPPED) +\] [^ ]+(, where .*)? \([0-9]+ ms\)$'
failedLine='^\[  FAILED  \] [^ ]+(, where .*)? \([0-9]+ ms\)$'
bad=0
summary=$(grep -H -E "$failedLine" "$out"/*.log 2>/dev/null |
          sed -E 's/^(.*\.log):\[  FAILED  \] ([^ ,]+).*/\2 \1/' | sort)
if [ -n "$summary" ]; then
    bad=1
    echo "failed tests (failures, across all copies and repeats), each with the logs it failed in:"
    while read -r n test; do
        printf '%7d %s\n' "$n" "$test"
        echo "$summary" | awk -v t="$test" '$1 == t { print "          " $2 }' | uniq
    done < <(echo "$summary" | awk '{ print $1 }' | uniq -c | sort -rn)
fi
for s in "$out"/*.status; do
    status=$(cat "$s")
    [ "$status" = 0 ] && continue
    log=${s%.status}.log
    # The test under way when the copy ended: the last one started that did
    # not end.
    last=$(grep -E "^\[ RUN      \] |$ended" "$log" | tail -1)
    running=none
    [[ "$last" == "[ RUN      ] "* ]] && running=${last#"[ RUN      ] "}
    if [ "$status" = 124 ]; then
        bad=1
        echo "hung: stopped after $limit s, in test ${running}: $log"
    elif [ "$status" = 137 ]; then
        bad=1
        echo "killed (hung past $limit s and deaf to SIGTERM, or killed from outside), in test ${running}: $log"
    elif ! grep -q -E "$failedLine" "$log"; then
        bad=1
        echo "died without a failed test (exit $status, in test ${running}): $log"
    fi
done
[ "$bad" = 0 ] && echo "stress: no test failed"
return $bad
}
main "$@"
