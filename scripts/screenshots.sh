#!/usr/bin/env bash
# Takes the README's pictures of the real program under Xvfb: the grey map as it starts, and
# the threshold map after source 2 has been moved. Usage: scripts/screenshots.sh [FIELDMAP]
set -euo pipefail
cd "$(dirname "$0")/.."
# On an X server of its own.
[ -n "${FIELDMAP_PRIVATE_X:-}" ] || exec bash scripts/private-x-server.sh 1280x1024 "$0" "$@"
fieldmap=${1:-build/default/app/fieldmap}
app=
trap 'stop_process "$app"' EXIT
# shellcheck source=SCRIPTDIR/x11_session.sh
source scripts/x11_session.sh
"$fieldmap" 2>/dev/null &
app=$!
window=$(wait_for_window)
xdotool windowfocus --sync "$window"

# Takes the window into $1 once its pixel ($2, $3) shows the colour $4 (RRGGBB): the map is there.
shot() {
    shows() {
        import -window "$window" "$1" 2>/dev/null && [ "$(convert "$1" -crop "1x1+$2+$3" +repage \
            -depth 8 -format '%[hex:p{0,0}]' info:)" = "$4" ]
    }
    retry shows "$@" || { echo "the window never showed $4 at ($2, $3)"; return 1; }
    optipng -quiet "$1" 2>/dev/null || true
}

xdotool mousemove --window "$window" 85 28 click 1
shot docs/grey-map.png 100 300 FFFFFF
xdotool key 2
xdotool mousemove --window "$window" 160 28 click 1
xdotool mousemove --window "$window" 330 130 click 1
shot docs/threshold-map.png 330 130 FFFF00
echo "docs/grey-map.png docs/threshold-map.png"
