#!/usr/bin/env bash
# Plays on this machine alone: a lounge server on 127.0.0.1, two computer
# opponents logged in to it (an easy one and a strong one, each with its room
# open) and the program itself, whose start-up check the lounge answers so it
# starts at once with that lounge first in its server choice, then the
# entries of QVO_SERVERS when it is set. Closing the program ends the rest.
# `make run` builds everything and runs this.
#
#   tools/run-local.sh [BUILD_DIR]      (default build/release)
#
# Everything it keeps is under QVO_LOCAL_DIR (default
# ${XDG_DATA_HOME:-~/.local/share}/quelvar-online/local): the lounge's
# database in lounge/, the computer opponents' homes in computer-LEVEL/ and
# the logs of the lounge and the opponents in logs/. The program itself uses
# the user's own settings, as it always does. QVO_LOCAL_LEVELS names the
# opponents' levels (default "2 20").
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
case $build in /*) ;; *) build=$root/$build ;; esac
client=$build/src/quelvar-online
server=$build/server/quelvar-lounge
local_dir=${QVO_LOCAL_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/quelvar-online/local}
levels=${QVO_LOCAL_LEVELS:-2 20}
logs=$local_dir/logs

for program in "$client" "$server"; do
    if [ ! -x "$program" ]; then
        echo "run-local: $program is not built (make run builds it)" >&2
        exit 1
    fi
done
# The program's own rule (a platform named in QT_QPA_PLATFORM counts as a
# display): without one it could not open, so nothing is started for it.
if [ -z "${QT_QPA_PLATFORM:-}" ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "run-local: the program needs a display (DISPLAY and WAYLAND_DISPLAY are unset); nothing was started." >&2
    echo "Without a display: the lounge server with 'make lounge', computer opponents with" >&2
    echo "'$client --computer LEVEL --lounge 127.0.0.1:8200' (README: \"Running a lounge for others\")." >&2
    exit 1
fi
mkdir -p "$local_dir/lounge" "$logs" || exit 1

pids=()
state=$(mktemp -d "${TMPDIR:-/tmp}/qvo-run.XXXXXX") || exit 1

# The lounge, the opponents and whatever else this started end with the
# program, however the script ends: asked first, then made to.
finish() {
    trap - EXIT INT TERM HUP
    local pid alive
    # A lounge still starting is not in the list yet.
    [ -n "${lounge_pid:-}" ] && pids+=("$lounge_pid")
    for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null; done
    for _ in $(seq 50); do
        alive=0
        for pid in "${pids[@]}"; do kill -0 "$pid" 2>/dev/null && alive=1; done
        [ "$alive" = 0 ] && break
        sleep 0.1
    done
    for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$state"
}
trap finish EXIT
# Ctrl+C reaches every program of the terminal; the script only ends after.
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# The user's own QVO_SERVERS follow this lounge in the start-up check's
# answer: the program takes its server list from that answer alone.
more_servers=()
[ -n "${QVO_SERVERS:-}" ] && more_servers=(--version-servers "$QVO_SERVERS")

# Starts the lounge on port P (the ranking service on P+1, where the program
# looks for registration before it logs in, and the start-up check's answer
# on P+2). True once all three listen; false when it could not.
start_lounge() {
    local port=$1
    rm -f "$state/ports"
    "$server" --address 127.0.0.1 --port "$port" --ranking-port $((port + 1)) --version-port $((port + 2)) \
        --data-dir "$local_dir/lounge" --port-file "$state/ports" --label ローカル "${more_servers[@]}" \
        >>"$logs/lounge.log" 2>&1 &
    lounge_pid=$!
    for _ in $(seq 300); do
        [ -s "$state/ports" ] && return 0
        kill -0 "$lounge_pid" 2>/dev/null || { wait "$lounge_pid" 2>/dev/null; return 1; }
        sleep 0.05
    done
    kill -TERM "$lounge_pid" 2>/dev/null
    wait "$lounge_pid" 2>/dev/null
    return 1
}

# 8200 as a lounge for others has it; when it (or the two after it) is taken,
# a few other ports.
lounge_pid=
started=
for port in 8200 $(shuf -i 20000-59000 -n 8 2>/dev/null || echo 23450 31870 47210); do
    if start_lounge "$port"; then
        started=$port
        break
    fi
done
if [ -z "$started" ]; then
    echo "run-local: the lounge did not start; see $logs/lounge.log" >&2
    tail -n 20 "$logs/lounge.log" >&2
    exit 1
fi
pids+=("$lounge_pid")
read -r lounge_port _ <"$state/ports"
version_port=$((started + 2))
echo "run-local: lounge on 127.0.0.1:$lounge_port (data in $local_dir/lounge, logs in $logs)"

for level in $levels; do
    "$client" --computer "$level" --lounge "127.0.0.1:$lounge_port" --home "$local_dir/computer-$level" \
        >>"$logs/computer-$level.log" 2>&1 &
    pids+=("$!")
done
echo "run-local: computer opponents of levels ${levels// /, } are logging in"

QVO_MAKER_HOST=127.0.0.1 QVO_MAKER_PORT=$version_port "$client"
status=$?
exit "$status"
