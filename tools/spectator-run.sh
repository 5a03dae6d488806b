#!/bin/sh
# Three copies of the program under Xvfb against the scripted lounge: alice
# opens a room, bob challenges it, carol watches the match from her room
# list, a few moves are clicked, carol chats and then leaves.
# Screenshots of the whole screen go to OUT (default /tmp/qvo-spectator).
# Needs `make screenshot-deps` and `make test` (for the built programs).
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BIN=${BIN:-$ROOT/build/asan}
OUT=${OUT:-/tmp/qvo-spectator}
DISPLAY_NO=${DISPLAY_NO:-:92}
PORT=${PORT:-8210}
export DISPLAY=$DISPLAY_NO ASAN_OPTIONS=detect_leaks=0

rm -rf "$OUT" && mkdir -p "$OUT/alice" "$OUT/bob" "$OUT/carol"
Xvfb "$DISPLAY_NO" -screen 0 1640x800x24 >"$OUT/xvfb.log" 2>&1 & XVFB=$!
"$BIN/tests/qvo-lounge-server" --port "$PORT" >"$OUT/server.log" 2>&1 & SERVER=$!
PROGRAMS=""
stop_programs() { for p in $PROGRAMS; do kill "$p" 2>/dev/null || true; done; PROGRAMS=""; }
trap 'stop_programs; kill $SERVER $XVFB 2>/dev/null || true' EXIT
sleep 1

shot() { xwd -root | "$ROOT/tools/xwd2png.py" - "$OUT/$1.png"; }
start() { # name
    HOME="$OUT/$1" QVO_SERVERS="Local:127.0.0.1:$PORT" QVO_MAKER_HOST=127.0.0.1 QVO_MAKER_PORT=9 \
        "$BIN/src/quelvar-online" >"$OUT/$1.log" 2>&1 &
    PROGRAMS="$PROGRAMS $!"
}
quit_all() {
    for id in $(xdotool search --name '^Quelvar$'); do
        xdotool windowfocus --sync "$id" 2>/dev/null || true
        xdotool key --window "$id" ctrl+q; sleep 2
    done
    sleep 2; stop_programs
}
boxes() {
    for id in $(xdotool search --onlyvisible --name ''); do
        [ "$(xdotool getwindowname "$id" 2>/dev/null)" = 'Quelvar Online' ] && echo "$id"
    done
    return 0
}
dismiss_boxes() {
    for _ in 1 2 3 4 5 6; do
        id=$(boxes | tail -n 1)
        [ -n "$id" ] || return 0
        eval "$(xdotool getwindowgeometry --shell "$id")"
        xdotool mousemove $((X + WIDTH - 51)) $((Y + HEIGHT - 24)) click 1; sleep 0.5
    done
}
# Cell (row, column) 1..8 of the board, clicked in both players' windows:
# the side not to move refuses the click.
move() {
    for dx in 0 540; do
        xdotool mousemove $((dx + 65 + 34 * ($2 - 1))) $((116 + 34 * ($1 - 1))) click 1; sleep 1
    done
    sleep 1
}

# A first run writes each member's settings; the name (and carol's colour)
# is then filled in so the lounge page opens instead of the registration page.
start alice; sleep 2; start bob; sleep 2; start carol; sleep 30; quit_all
sed -i '6s/.*/alice/' "$OUT/alice/.config/QuelvarOnline/pref/QuelvarOnline.pref"
sed -i '6s/.*/bob/;7s/.*/000000255/' "$OUT/bob/.config/QuelvarOnline/pref/QuelvarOnline.pref"
sed -i '6s/.*/carol/;7s/.*/200000100/' "$OUT/carol/.config/QuelvarOnline/pref/QuelvarOnline.pref"

start alice; sleep 2; start bob; sleep 2; start carol; sleep 30
set -- $(xdotool search --name '^Quelvar$')
xdotool windowmove "$2" 540 0; sleep 1
xdotool windowmove "$3" 1080 0; sleep 1
xdotool mousemove 445 72 click 1; sleep 2      # alice logs in
xdotool mousemove 985 72 click 1; sleep 2      # bob logs in
xdotool mousemove 1525 72 click 1; sleep 4     # carol logs in
dismiss_boxes
xdotool mousemove 68 101 click 1; sleep 2      # alice: 部屋を作る
xdotool mousemove 600 207 click 1; sleep 1     # bob selects the room
xdotool mousemove 608 101 click 1; sleep 4     # bob: 対戦する
move 3 4                                       # black D3
move 5 3                                       # white C5
shot 1-match-started
xdotool mousemove 1140 207 click 1; sleep 1    # carol selects the match
xdotool mousemove 1253 130 click 1; sleep 4    # carol: 観戦する
shot 2-watching
move 6 4                                       # black D6
move 3 5                                       # white E3
move 2 6                                       # black F2
sleep 2
shot 3-spectator-mid-game
xdotool mousemove 1280 520 click 1; sleep 1    # carol's game page chat input
xdotool type --delay 50 'hello from carol'; sleep 1
xdotool mousemove 1537 492 click 1; sleep 2    # carol: 発言
shot 4-chat
xdotool mousemove 1505 387 click 1; sleep 3    # carol: the end button leaves
shot 5-left
quit_all
grep '>> MCDD' "$OUT/server.log" | grep -a 'TS[KWC]' | cut -c1-160 || true
echo "screenshots in $OUT"
