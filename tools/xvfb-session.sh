# Sourced by the tools/*-run.sh scripts, which click through the program as
# a person would: a screen under Xvfb, the scripted lounge (and ranking
# service) on PORT, copies of the program each with a home of its own, and
# the steps those scripts share. Set before sourcing: ROOT, OUT, DISPLAY_NO,
# PORT, SCREEN (Xvfb's WIDTHxHEIGHTxDEPTH) and HOMES (names of the homes to
# make under OUT). BIN picks the build (default build/asan); BOX_TRIES is how
# many message boxes dismiss_boxes closes at most (default 4).
BIN=${BIN:-$ROOT/build/asan}
export DISPLAY="$DISPLAY_NO" ASAN_OPTIONS=detect_leaks=0

rm -rf "$OUT" && mkdir -p "$OUT"
for home in $HOMES; do mkdir -p "$OUT/$home"; done
Xvfb "$DISPLAY_NO" -screen 0 "$SCREEN" >"$OUT/xvfb.log" 2>&1 & XVFB=$!
"$BIN/tests/qvo-lounge-server" --port "$PORT" >"$OUT/server.log" 2>&1 & SERVER=$!
# The programs this run started, by process ID: only these are ever ended,
# never another copy the user has running.
PROGRAMS=""
stop_programs() { quit_all; }
trap 'stop_programs; kill $SERVER $XVFB 2>/dev/null || true' EXIT
sleep 1

# The screen as it is: read by Qt from the screen itself (xwd draws a box
# opened over another window of the program as a black rectangle).
shot() { QT_QPA_PLATFORM=xcb "$BIN/tests/qvo-screen-shot" "$OUT/$1.png"; }
start() { # home: the program with OUT/home as its home, logging to OUT/home.log
    HOME="$OUT/$1" QVO_SERVERS="Local:127.0.0.1:$PORT" QVO_MAKER_HOST=127.0.0.1 QVO_MAKER_PORT=9 \
        "$BIN/src/quelvar-online" >"$OUT/$1.log" 2>&1 &
    PROGRAMS="$PROGRAMS $!"
}
# Quit each program this run started, by its process ID: SIGTERM is the
# program's own quit (it ends a match, writes the settings and the data
# files), and waiting for each makes its files complete before the next step
# reads them. Windows are never looked up for this, so a window already gone
# cannot fail the run.
# A program still there after 20 s is killed, so a hang shows in its log
# instead of stopping the run.
quit_all() {
    for pid in $PROGRAMS; do kill -TERM "$pid" 2>/dev/null || true; done
    for pid in $PROGRAMS; do
        (sleep 20; kill -KILL "$pid" 2>/dev/null) & watchdog=$!
        wait "$pid" 2>/dev/null || echo "program $pid ended with status $?" >&2
        kill "$watchdog" 2>/dev/null || true
    done
    PROGRAMS=""
}
# Message boxes are titled like the program and open over the window that
# opened the last one; press the OK button of the top one (its place in the
# box is fixed) until none is left, at most BOX_TRIES times.
boxes() {
    for id in $(xdotool search --onlyvisible --name ''); do
        [ "$(xdotool getwindowname "$id" 2>/dev/null)" = 'Quelvar Online' ] && echo "$id"
    done
    return 0
}
dismiss_boxes() {
    for _ in $(seq "${BOX_TRIES:-4}"); do
        id=$(boxes | tail -n 1)
        [ -n "$id" ] || return 0
        eval "$(xdotool getwindowgeometry --shell "$id")"
        xdotool mousemove $((X + WIDTH - 51)) $((Y + HEIGHT - 24)) click 1; sleep 0.5
    done
}
# Cell (row, column) 1..8 of the board, clicked in the windows at x 0 and
# 540 (the two players): the colours are drawn at the start, and the side
# not to move refuses the click.
move() {
    for dx in 0 540; do
        xdotool mousemove $((dx + 65 + 34 * ($2 - 1))) $((116 + 34 * ($1 - 1))) click 1; sleep 1
    done
    sleep 1
}
