#!/bin/sh
# A first run in an empty home under Xvfb against the scripted lounge and
# ranking service: the program opens on the registration page, a name, an
# e-mail address and a password are registered, the lounge page follows; the
# ID-recovery page is opened from the preferences and the ID recovered; then
# the player logs in and looks at the ranking page.
# Screenshots of the whole screen go to OUT (default /tmp/qvo-registration).
# Needs `make screenshot-deps` and `make test` (for the built programs).
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BIN=${BIN:-$ROOT/build/asan}
OUT=${OUT:-/tmp/qvo-registration}
DISPLAY_NO=${DISPLAY_NO:-:92}
PORT=${PORT:-8310}
export DISPLAY=$DISPLAY_NO ASAN_OPTIONS=detect_leaks=0

rm -rf "$OUT" && mkdir -p "$OUT/home"
Xvfb "$DISPLAY_NO" -screen 0 1024x768x24 >"$OUT/xvfb.log" 2>&1 & XVFB=$!
"$BIN/tests/qvo-lounge-server" --port "$PORT" >"$OUT/server.log" 2>&1 & SERVER=$!
APP=
trap 'kill $APP $SERVER $XVFB 2>/dev/null || true' EXIT
sleep 1

shot() { xwd -root | "$ROOT/tools/xwd2png.py" - "$OUT/$1.png"; }
# The message boxes are titled like the program; press the OK button of the
# top one (its place in the box is fixed) until none is left.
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

HOME="$OUT/home" QVO_SERVERS="Local:127.0.0.1:$PORT" QVO_MAKER_HOST=127.0.0.1 QVO_MAKER_PORT=9 \
    "$BIN/src/quelvar-online" >"$OUT/app.log" 2>&1 & APP=$!
sleep 25
shot 1-first-run-registration-page
xdotool mousemove 250 117 click 1; sleep 0.5     # the nickname field
xdotool type --delay 80 'newcomer'
xdotool mousemove 250 297 click 1; sleep 0.5     # the e-mail field
xdotool type --delay 80 'new@example.jp'
xdotool mousemove 250 360 click 1; sleep 0.5     # password
xdotool type --delay 80 'pass1234'
xdotool mousemove 250 418 click 1; sleep 0.5     # password again
xdotool type --delay 80 'pass1234'; sleep 0.5
shot 2-page4-filled
xdotool mousemove 250 487 click 1; sleep 3       # 登録する: TID to the service
# Without a window manager a new window stays unpainted until it is moved.
xdotool windowmove "$(boxes | tail -n 1)" 100 560; sleep 1
shot 3-registered
dismiss_boxes; sleep 1
shot 4-lounge-page
# The preferences (カスタム > 環境設定...) lead to the ID-recovery page.
xdotool mousemove 133 8 click 1; sleep 1
xdotool mousemove 200 50 click 1; sleep 3
xdotool windowmove "$(xdotool search --onlyvisible --name '環境設定' | tail -n 1)" 520 0; sleep 1
shot 5-preferences
xdotool mousemove 590 370 click 1; sleep 2       # ID復帰...
shot 6-page5
xdotool mousemove 250 199 click 1; sleep 0.5     # the e-mail field
xdotool type --delay 80 'new@example.jp'
xdotool mousemove 250 262 click 1; sleep 0.5     # password
xdotool type --delay 80 'pass1234'; sleep 0.5
shot 7-page5-filled
xdotool mousemove 250 314 click 1; sleep 3       # ID復帰する: GID to the service
shot 8-recovered
dismiss_boxes; sleep 1
xdotool mousemove 445 72 click 1; sleep 4        # log in
dismiss_boxes; sleep 8                           # the ranking list comes 5 s after the log-in
xdotool mousemove 340 101 click 1; sleep 2       # ランキング成績
shot 9-page3-ranking
echo "screenshots in $OUT"
grep -a 'ranking' "$OUT/server.log" | cut -c1-160 || true
