#!/bin/sh
# Two copies of the program under Xvfb against the scripted lounge chat with
# each other: alice and bob log in, type lounge chat (plain text, markup-like
# text and an address), a third member posts news lines the way the lounge's
# own side does ("CTI"), alice opens a room so the member list shows a
# coloured row. Screenshots of the whole screen go to OUT.
# Needs `make screenshot-deps` and the built programs (`make test`).
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT=${OUT:-/tmp/qvo-lounge-chat}
DISPLAY_NO=${DISPLAY_NO:-:92}
PORT=${PORT:-8210}
SCREEN=1280x800x24 HOMES="alice bob"
. "$ROOT/tools/xvfb-session.sh"

say() { # x-offset text: types into the lounge chat input and presses Return
    xdotool mousemove $(($1 + 200)) 520 click 1; sleep 0.3
    xdotool type --delay 30 "$2"; sleep 0.3
    xdotool key Return; sleep 1
}

# A first run writes each player's settings; name and colour are then filled
# in so the lounge page opens instead of the registration page.
start alice; sleep 2; start bob; sleep 25; quit_all
sed -i '6s/.*/alice/;7s/.*/200000000/' "$OUT/alice/.config/QuelvarOnline/pref/QuelvarOnline.pref"
sed -i '6s/.*/bob/;7s/.*/000000255/' "$OUT/bob/.config/QuelvarOnline/pref/QuelvarOnline.pref"

start alice; sleep 2; start bob; sleep 25
# shellcheck disable=SC2046 # one window ID a word
set -- $(xdotool search --name '^Quelvar$')
xdotool windowmove "$2" 540 0; sleep 1
xdotool mousemove 445 72 click 1; sleep 2      # alice logs in
xdotool mousemove 985 72 click 1; sleep 4      # bob logs in
dismiss_boxes
shot 1-logged-in
say 0 'hello bob, see http://example.org/page for the rules'
say 540 '<b>not bold</b> &amp; <a href="x">no link</a>'
say 0 'good luck & have fun :)'
# A third member posts two news lines as the lounge's own side does.
python3 - "$PORT" <<'EOF'
import socket, sys, time
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])))
rec = "news\x03R1\x03MacOSX\x03" + "a" * 32 + "\x03T1"
s.sendall(("M210ffff" + rec + "\t000160000\t0\t0\n\n").encode())
time.sleep(1)
s.sendall(("MCDDffffCTIお知らせ: 今夜21時から大会を開催します\r\rNews line two").encode() + b"\n\n")
time.sleep(1)
s.sendall("MCDDffffCTR\x02news\x021\x083\x02000160000\x02news posted \x01<i>x</i>".encode() + b"\n\n")
time.sleep(1)
s.close()
EOF
sleep 2
xdotool mousemove 68 101 click 1; sleep 3      # alice: 部屋を作る (a green row)
shot 2-chat-and-news
sleep 6
shot 3-news-moved
xdotool mousemove 250 161 click 1; sleep 1     # alice pauses her news line
shot 4-news-paused
sleep 3
shot 5-alice-still-paused
grep '>> MCDD' "$OUT/server.log" | cut -c1-160 || true
echo "screenshots in $OUT"
