#!/usr/bin/env bash
# The real program in a real X server (Xvfb), used through xdotool as a person would: mouse
# clicks and key presses go through the X server, and what the window shows is read back from
# screenshots of the screen.
# Usage: e2e_test.sh FIELDMAP WM_CLOSE
set -uo pipefail

fieldmap=$1
wm_close=$2
work=$(mktemp -d)
passed=0
failed=0
xvfb_pid=
app_pid=

cleanup() {
    stop_process "$app_pid"
    stop_xvfb
    [ "$failed" -gt 0 ] && [ -s "$work/fieldmap.err" ] && { echo "--- fieldmap stderr:"; cat "$work/fieldmap.err"; }
    rm -rf "$work"
}

fail() { echo "FAIL: $*"; failed=$((failed + 1)); }
pass() { echo "ok: $*"; passed=$((passed + 1)); }

# shellcheck source=SCRIPTDIR/x11_session.sh
source "$(dirname "$0")/x11_session.sh"
trap cleanup EXIT
start_xvfb "$work" || exit 1

"$fieldmap" 2>"$work/fieldmap.err" &
app_pid=$!

window=$(wait_for_window) \
    || { echo "no window named Form1 appeared"; cat "$work/fieldmap.err"; exit 1; }
# With no window manager, nothing gives the window the keyboard focus: do it as one would.
xdotool windowfocus --sync "$window"

read -r origin_x origin_y width height < <(xwininfo -id "$window" | awk '
    /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }')

# Colour of a pixel of the client area, as RRGGBB, from a fresh screenshot.
pixel() {
    import -window root "$work/shot.png" 2>/dev/null
    convert "$work/shot.png" -crop "1x1+$((origin_x + $1))+$((origin_y + $2))" +repage -depth 8 \
        -format '%[hex:p{0,0}]' info:
}

# Waits for the screen to show the colour: the repaint follows the click.
expect_pixel() {
    local x=$1 y=$2 want=$3 what=$4 got=
    pixel_is() { got=$(pixel "$x" "$y") && [ "$got" = "$want" ]; }
    retry pixel_is && pass "$what: ($x,$y) is $want" || fail "$what: ($x,$y) is $got, expected $want"
}

expect_caption() {
    local want=$1 got=
    caption_is() { got=$(xdotool getwindowname "$window") && [ "$got" = "$want" ]; }
    retry caption_is && pass "caption is '$want'" || fail "caption is '$got', expected '$want'"
}

# True once the window's first paint has filled the area with one colour that is not the black
# of a window nothing has drawn in yet.
first_paint_done() {
    local colour
    colour=$(pixel 300 200) && [ "$colour" != 000000 ] && [ "$(pixel 0 377)" = "$colour" ] \
        && [ "$(pixel 481 0)" = "$colour" ]
}

click_client() { xdotool mousemove --window "$window" "$1" "$2" click "${3:-1}"; }

[ "$width x $height" = "482 x 378" ] && pass "client area is 482 x 378" \
    || fail "client area is $width x $height"
expect_caption "Form1"
has_icon() { xprop -id "$window" _NET_WM_ICON 2>/dev/null | grep -q CARDINAL; }
retry has_icon && pass "window has an icon" || fail "window has no icon"
retry first_paint_done && pass "blank at start" || fail "the area was not painted in one colour"
background=$(pixel 300 200)

# Button1 with the mouse: the grey map, with white markers on the three sources.
click_client 85 28
expect_pixel 0 0 BABABA "grey map"
expect_pixel 481 377 E7E7E7 "grey map"
expect_pixel 101 100 000000 "grey map"
expect_pixel 100 100 FFFFFF "grey marker"
expect_pixel 270 200 FFFFFF "grey marker"
expect_pixel 100 300 FFFFFF "grey marker"
expect_pixel 300 200 000000 "no marker for slot 4"
# The buttons stay above the map, which does not show through their rounded corners.
expect_pixel 48 16 "$background" "button corner"
expect_pixel 218 40 "$background" "button corner"
expect_caption "Form1"

# Tab moves the focus to Button2; Enter clicks it: the threshold map.
xdotool key Tab
xdotool key Return
expect_pixel 196 100 FF0000 "threshold map"
expect_pixel 197 100 000000 "threshold map"
expect_pixel 100 300 FFFF00 "threshold marker"
expect_caption "Form1"

# A digit key chooses a slot and the caption shows it; a press on the drawing area moves that
# source and redraws the map drawn last (the threshold map).
xdotool key 2
expect_caption "2"
click_client 300 50
expect_pixel 300 50 FFFF00 "moved source 2 marked"
expect_pixel 100 100 FFFF00 "source 1 still marked"
[ "$(pixel 270 200)" != FFFF00 ] && pass "old place of source 2 unmarked" \
    || fail "old place of source 2 still marked"

# Shift+3 types '#' but is the digit key 3; a right press moves like a left one.
xdotool key shift+3
expect_caption "3"
click_client 150 250 3
expect_pixel 150 250 FFFF00 "moved source 3 marked"

# On an AZERTY keyboard the number row types '&' unshifted: it is still the digit key 1.
setxkbmap -display "$DISPLAY" fr
xdotool key ampersand
expect_caption "1"
setxkbmap -display "$DISPLAY" us
xdotool key 0
expect_caption "1"

# Button1 with the mouse: the grey map of the moved sources.
click_client 85 28
expect_pixel 300 50 FFFFFF "grey marker of moved source 2"
expect_pixel 150 250 FFFFFF "grey marker of moved source 3"

# Hidden and shown again, the window still shows the map.
corner=$(pixel 0 0)
far_corner=$(pixel 481 377)
xdotool windowunmap --sync "$window"
xdotool windowmap --sync "$window"
expect_pixel 300 50 FFFFFF "map kept over unmap and map"
expect_pixel 0 0 "$corner" "map kept over unmap and map"

# A new size clears the whole area to the background until the next map covers the new size.
xdotool windowsize --sync "$window" 600 450
expect_pixel 0 0 "$background" "cleared after resize"
expect_pixel 599 449 "$background" "cleared after resize"
expect_pixel 300 50 "$background" "cleared after resize"
click_client 85 28
expect_pixel 0 0 "$corner" "grey map after resize"
expect_pixel 481 377 "$far_corner" "grey map after resize"
[ "$(pixel 599 449)" != "$background" ] && pass "the new part of the area is drawn" \
    || fail "the new part of the area is not drawn"

# Closing the window as a window manager does ends the program with status 0.
"$wm_close" "$window"
status=
app_exited() { ! kill -0 "$app_pid" 2>/dev/null; }
if retry app_exited; then
    wait "$app_pid"
    status=$?
fi
app_pid=
[ "$status" = 0 ] && pass "closing the window exits with status 0" \
    || fail "after closing the window: status '${status:-still running}'"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
