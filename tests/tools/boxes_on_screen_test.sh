#!/usr/bin/env bash
# Boxes opened one over another reach a real X screen with what they draw:
# qvo-box-stack, in each of its ways of stacking boxes, under an Xvfb of its
# own, looks at the screen until every box shows there (see its head).
# Skipped (77) where Xvfb is not installed. Usage: boxes_on_screen_test.sh BOX_STACK
set -uo pipefail
stack="$1"
command -v Xvfb >/dev/null || { echo "Xvfb is not installed"; exit 77; }
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1024x700x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -rf "$work"' EXIT
# Xvfb writes its display number once it takes connections.
for _ in $(seq 300); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")" QT_QPA_PLATFORM=xcb HOME="$work"
fail=0
for mode in files received posted; do
    echo "== $mode"
    CHECK=1 LIFE=60000 "$stack" "$mode" || fail=1
done
exit $fail
