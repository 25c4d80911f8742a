#!/usr/bin/env bash
# Takes the README's pictures of the real program under Xvfb: the grey map as it starts, and
# the threshold map after source 2 has been moved. Usage: scripts/screenshots.sh [FIELDMAP]
set -euo pipefail
cd "$(dirname "$0")/.."
fieldmap=${1:-build/default/app/fieldmap}
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")" XDG_RUNTIME_DIR="$work"
"$fieldmap" 2>/dev/null &
app=$!
window=
for _ in $(seq 100); do
    window=$(xdotool search --name '^Form1$' 2>/dev/null | head -n 1) && [ -n "$window" ] && break
    sleep 0.1
done
xdotool windowfocus --sync "$window"
shot() { sleep 0.5; import -window "$window" "$1"; optipng -quiet "$1" 2>/dev/null || true; }

xdotool mousemove --window "$window" 85 28 click 1
shot docs/grey-map.png
xdotool key 2
xdotool mousemove --window "$window" 160 28 click 1
xdotool mousemove --window "$window" 330 130 click 1
shot docs/threshold-map.png
kill "$app"
echo "docs/grey-map.png docs/threshold-map.png"
