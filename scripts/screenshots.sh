#!/usr/bin/env bash
# Takes the README's pictures of the real program under Xvfb: the grey map as it starts, and
# the threshold map after source 2 has been moved. Usage: scripts/screenshots.sh [FIELDMAP]
set -euo pipefail
cd "$(dirname "$0")/.."
fieldmap=${1:-build/default/app/fieldmap}
work=$(mktemp -d)
xvfb_pid=
trap 'kill $xvfb_pid 2>/dev/null; rm -rf "$work"' EXIT
source app/e2e/x11_session.sh
start_xvfb "$work"
"$fieldmap" 2>/dev/null &
app=$!
window=$(wait_for_window)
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
