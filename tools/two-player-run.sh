#!/bin/sh
# Two copies of the program under Xvfb against the scripted lounge: alice
# opens a room, bob challenges it, a few moves are clicked, alice resigns.
# Screenshots of the whole screen go to OUT (default /tmp/qvo-two-players).
# Needs `make screenshot-deps` and `make test` (for the built programs).
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BIN=${BIN:-$ROOT/build/asan}
OUT=${OUT:-/tmp/qvo-two-players}
DISPLAY_NO=${DISPLAY_NO:-:91}
PORT=${PORT:-8200}
export DISPLAY=$DISPLAY_NO ASAN_OPTIONS=detect_leaks=0

rm -rf "$OUT" && mkdir -p "$OUT/alice" "$OUT/bob"
Xvfb "$DISPLAY_NO" -screen 0 1280x800x24 >"$OUT/xvfb.log" 2>&1 & XVFB=$!
"$BIN/tests/qvo-lounge-server" --port "$PORT" >"$OUT/server.log" 2>&1 & SERVER=$!
# The programs this run started, by process ID: only these are ever ended,
# never another copy the user has running.
APPS=""
stop_apps() {
    for pid in $APPS; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    APPS=""
}
trap 'stop_apps; kill $SERVER $XVFB 2>/dev/null || true' EXIT
sleep 1

shot() { xwd -root | "$ROOT/tools/xwd2png.py" - "$OUT/$1.png"; }
start() { # name home
    HOME="$OUT/$1" QVO_SERVERS="Local:127.0.0.1:$PORT" QVO_MAKER_HOST=127.0.0.1 QVO_MAKER_PORT=9 \
        "$BIN/src/quelvar-online" >"$OUT/$1.log" 2>&1 &
    APPS="$APPS $!"
}
quit_all() {
    for id in $(xdotool search --name '^Quelvar$'); do
        xdotool windowfocus --sync "$id" 2>/dev/null || true
        xdotool key --window "$id" ctrl+q; sleep 2
    done
}
# Message boxes open over the window that opened the last one; press the
# OK button of the top one (its place in the box is fixed) until none is left.
boxes() {
    for id in $(xdotool search --onlyvisible --name ''); do
        [ "$(xdotool getwindowname "$id" 2>/dev/null)" = 'Quelvar Online' ] && echo "$id"
    done
    return 0
}
dismiss_boxes() {
    for _ in 1 2 3 4; do
        id=$(boxes | tail -n 1)
        [ -n "$id" ] || return 0
        eval "$(xdotool getwindowgeometry --shell "$id")"
        xdotool mousemove $((X + WIDTH - 51)) $((Y + HEIGHT - 24)) click 1; sleep 0.5
    done
}
# Cell (row, column) 1..8 of the board, clicked in both windows: the colours
# are drawn at the start, and the side not to move refuses the click.
move() {
    for dx in 0 540; do
        xdotool mousemove $((dx + 65 + 34 * ($2 - 1))) $((116 + 34 * ($1 - 1))) click 1; sleep 1
    done
    sleep 1
}

# A first run writes each player's settings; the name is then filled in so
# the lounge page opens instead of the registration page.
start alice; sleep 2; start bob; sleep 25; quit_all; stop_apps
sed -i '6s/.*/alice/' "$OUT/alice/.config/QuelvarOnline/pref/QuelvarOnline.pref"
sed -i '6s/.*/bob/;7s/.*/000000255/' "$OUT/bob/.config/QuelvarOnline/pref/QuelvarOnline.pref"

start alice; sleep 2; start bob; sleep 25
set -- $(xdotool search --name '^Quelvar$')
xdotool windowmove "$2" 540 0; sleep 1
xdotool mousemove 445 72 click 1; sleep 2      # alice logs in
xdotool mousemove 985 72 click 1; sleep 4      # bob logs in
shot 1-logged-in; dismiss_boxes
xdotool mousemove 68 101 click 1; sleep 2      # alice: 部屋を作る
shot 2-room-open
xdotool mousemove 600 207 click 1; sleep 1     # bob selects the room
xdotool mousemove 608 101 click 1; sleep 4     # bob: 対戦する
shot 3-match-started
move 3 4                                       # black D3
move 5 3                                       # white C5
move 6 4                                       # black D6
shot 4-mid-game
xdotool mousemove 425 387 click 1; sleep 3     # alice: the end button
# Without a window manager a new window over another stays unpainted until
# it is moved; the dialog goes below the windows.
xdotool windowmove "$(boxes | tail -n 1)" 100 560; sleep 1
shot 5-end-dialog
xdotool mousemove 273 725 click 1; sleep 3     # alice: まいった
shot 6-resigned
dismiss_boxes
quit_all
grep '>> MCDD' "$OUT/server.log" | cut -c1-120
echo "screenshots in $OUT"
