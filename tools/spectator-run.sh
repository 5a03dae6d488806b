#!/bin/sh
# Three copies of the program under Xvfb against the scripted lounge: alice
# opens a room, bob challenges it, carol watches the match from her room
# list, a few moves are clicked, carol chats and then leaves.
# Screenshots of the whole screen go to OUT (default /tmp/qvo-spectator).
# Needs `make screenshot-deps` and `make test` (for the built programs).
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT=${OUT:-/tmp/qvo-spectator}
DISPLAY_NO=${DISPLAY_NO:-:92}
PORT=${PORT:-8210}
SCREEN=1640x800x24 HOMES="alice bob carol" BOX_TRIES=6
. "$ROOT/tools/xvfb-session.sh"

# A first run writes each member's settings; the name (and carol's colour)
# is then filled in so the lounge page opens instead of the registration page.
start alice; sleep 2; start bob; sleep 2; start carol; sleep 30; quit_all
sed -i '6s/.*/alice/' "$OUT/alice/.config/QuelvarOnline/pref/QuelvarOnline.pref"
sed -i '6s/.*/bob/;7s/.*/000000255/' "$OUT/bob/.config/QuelvarOnline/pref/QuelvarOnline.pref"
sed -i '6s/.*/carol/;7s/.*/200000100/' "$OUT/carol/.config/QuelvarOnline/pref/QuelvarOnline.pref"

start alice; sleep 2; start bob; sleep 2; start carol; sleep 30
# shellcheck disable=SC2046 # one window ID a word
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
