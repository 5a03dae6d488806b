#!/bin/sh
# Boxes opened one over another under Xvfb, as a person's screen shows them:
# qvo-box-stack in each of its modes (see tests/support/tool_box_stack.cpp),
# one screenshot of the whole screen per mode in OUT; then the program itself
# on a full disk (no file may grow: `ulimit -f 0`), its first-run notice, and
# after the quit the close's box about what would be lost.
# Needs `make screenshot-deps` and the built programs (`make test`).
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BIN=${BIN:-$ROOT/build/asan}
OUT=${OUT:-/tmp/qvo-box-stack}
DISPLAY_NO=${DISPLAY_NO:-:93}
export DISPLAY="$DISPLAY_NO" ASAN_OPTIONS=detect_leaks=0

rm -rf "$OUT" && mkdir -p "$OUT/home"
Xvfb "$DISPLAY_NO" -screen 0 1024x700x24 >"$OUT/xvfb.log" 2>&1 & XVFB=$!
PROGRAM=""
trap '[ -z "$PROGRAM" ] || kill $PROGRAM 2>/dev/null; kill $XVFB 2>/dev/null || true' EXIT
sleep 1
# The screen as it is: read by Qt from the screen itself (xwd draws a box
# opened over another window of the program as a black rectangle).
shot() { QT_QPA_PLATFORM=xcb "$BIN/tests/qvo-screen-shot" "$OUT/$1.png"; }

for mode in posted received files; do
    LIFE=6000 "$BIN/tests/qvo-box-stack" "$mode" >"$OUT/$mode.log" 2>&1 & PROGRAM=$!
    sleep 4; shot "$mode"
    wait "$PROGRAM" || true
    PROGRAM=""
done

# The program on a full disk: SIGXFSZ is ignored, so a write past the limit
# fails as on a disk with no room left.
(trap '' XFSZ; ulimit -f 0
 HOME="$OUT/home" QVO_SERVERS="Local:127.0.0.1:9" QVO_MAKER_HOST=127.0.0.1 QVO_MAKER_PORT=9 \
     exec "$BIN/src/quelvar-online") >"$OUT/program.log" 2>&1 & PROGRAM=$!
sleep 12; shot full-disk-start
xdotool key Return; sleep 2
# Quit from the main window's menu shortcut.
for id in $(xdotool search --onlyvisible --name '^Quelvar$'); do xdotool windowfocus "$id" 2>/dev/null || true; done
sleep 1; xdotool key ctrl+q; sleep 4; shot full-disk-close
kill -TERM "$PROGRAM" 2>/dev/null || true
wait "$PROGRAM" 2>/dev/null || true
PROGRAM=""
