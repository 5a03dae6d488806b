#!/bin/sh
# Two copies of the program under Xvfb against the scripted lounge: alice
# opens a room, bob challenges it, a few moves are clicked, alice resigns.
# Screenshots of the whole screen go to OUT (default /tmp/qvo-two-players).
# Needs `make screenshot-deps` and `make test` (for the built programs).
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT=${OUT:-/tmp/qvo-two-players}
DISPLAY_NO=${DISPLAY_NO:-:91}
PORT=${PORT:-8200}
SCREEN=1280x800x24 HOMES="alice bob"
. "$ROOT/tools/xvfb-session.sh"

# A first run writes each player's settings; the name is then filled in so
# the lounge page opens instead of the registration page.
start alice; sleep 2; start bob; sleep 25; quit_all
sed -i '6s/.*/alice/' "$OUT/alice/.config/QuelvarOnline/pref/QuelvarOnline.pref"
sed -i '6s/.*/bob/;7s/.*/000000255/' "$OUT/bob/.config/QuelvarOnline/pref/QuelvarOnline.pref"

start alice; sleep 2; start bob; sleep 25
# shellcheck disable=SC2046 # one window ID a word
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
