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
OUT=${OUT:-/tmp/qvo-registration}
DISPLAY_NO=${DISPLAY_NO:-:92}
PORT=${PORT:-8310}
SCREEN=1024x768x24 HOMES=home
. "$ROOT/tools/xvfb-session.sh"

start home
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
