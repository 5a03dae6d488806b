#!/usr/bin/env bash
# make run's script (tools/run-local.sh): without a display it starts
# nothing and says what runs without one; with the program offscreen, the
# lounge starts, both computer opponents log in to it, the program's start-up
# check is answered with that lounge first and the user's QVO_SERVERS after
# it, and when the program ends, every process the script started ends with
# it.
# Usage: run_local_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
root=$1 build=$2
work=$(mktemp -d)
script=
cleanup() {
    [ -n "$script" ] && kill -TERM "$script" 2>/dev/null && wait "$script" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# Without a display it starts nothing and says what runs instead.
if env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM QVO_LOCAL_DIR="$work/nodisplay" \
    "$root/tools/run-local.sh" "$build" >"$work/nodisplay.out" 2>&1; then
    echo "run-local.sh without a display ended with status 0"; cat "$work/nodisplay.out"; exit 1
fi
if ! grep -q -- "--computer LEVEL" "$work/nodisplay.out" || ! grep -q "make lounge" "$work/nodisplay.out" ||
    [ -e "$work/nodisplay" ]; then
    echo "run-local.sh without a display started something or did not say what runs instead:"
    cat "$work/nodisplay.out"; ls -R "$work/nodisplay" 2>/dev/null; exit 1
fi

QVO_LOCAL_DIR="$work/local" QVO_LOCAL_LEVELS="1 3" QT_QPA_PLATFORM=offscreen \
    QVO_SERVERS="Mine:lounge.example.org:8200;Other:10.0.0.2:8300" \
    "$root/tools/run-local.sh" "$build" >"$work/out" 2>&1 &
script=$!
log="$work/local/logs/lounge.log"

# Waits (up to the generous limit) for a condition; the processes write
# their logs as things happen, so this only looks.
wait_for() {
    local limit=$1; shift
    for _ in $(seq $((limit * 10))); do
        "$@" && return 0
        kill -0 "$script" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}
logged_in() { grep -q "COM LV.1" "$log" 2>/dev/null && grep -q "COM LV.3" "$log" 2>/dev/null; }
if ! wait_for 120 logged_in; then
    echo "the computer opponents did not log in"; cat "$work/out" "$log" "$work"/local/logs/*.log 2>/dev/null
    exit 1
fi

# What the script started: the lounge, the two opponents and the program
# (the one without --computer).
children=$(ps -o pid= --ppid "$script")
program=
for pid in $children; do
    tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q -- '--computer' && continue
    tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q 'quelvar-online' && program=$pid
done
[ "$(echo $children | wc -w)" -ge 4 ] || { echo "started: $children"; exit 1; }
[ -n "$program" ] || { echo "no program among $children"; exit 1; }

# The answer the program's start-up check gets, from where the script
# pointed it.
maker_port=$(tr '\0' '\n' <"/proc/$program/environ" | sed -n 's/^QVO_MAKER_PORT=//p')
lounge_port=$(sed -n 's/^run-local: lounge on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/out")
[ -n "$maker_port" ] && [ -n "$lounge_port" ] || { echo "no start-up check port or lounge port"; cat "$work/out"; exit 1; }
exec 3<>"/dev/tcp/127.0.0.1/$maker_port" || { echo "no start-up check answer on $maker_port"; exit 1; }
printf 'GET /qvover.txt HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' >&3
answer=$(timeout 60 cat <&3 | tr -d '\r' | sed '1,/^$/d')
exec 3<&-
expected=$(printf 'QVO2100\nローカル:127.0.0.1:%s\nMine:lounge.example.org:8200\nOther:10.0.0.2:8300' "$lounge_port")
if [ "$answer" != "$expected" ]; then
    echo "the start-up check's answer is not the local lounge and then QVO_SERVERS:"; echo "$answer"
    exit 1
fi

kill -TERM "$program"
ended() { ! kill -0 "$script" 2>/dev/null; }
if ! wait_for 60 ended; then echo "the script did not end with the program"; exit 1; fi
wait "$script"
script=
for pid in $children; do
    if kill -0 "$pid" 2>/dev/null; then
        echo "process $pid outlived the program: $(tr '\0' ' ' <"/proc/$pid/cmdline")"
        kill -KILL "$pid"
        exit 1
    fi
done
grep -q "stopped" "$log" || { echo "the lounge did not stop cleanly"; cat "$log"; exit 1; }
echo "ok"
