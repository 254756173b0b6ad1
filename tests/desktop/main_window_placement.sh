#!/usr/bin/env bash
# Where the windows open under a window manager, frames included: the main window centred on the
# screen from the moment it first shows (it never moves after it is mapped), the About box centred
# over the main window, and a main window larger than the screen (scale 2) made as large as the
# work area and at its top-left, its title bar and menu bar in sight (its sheet then scrolls:
# main_window_scaled.sh).
source "$(dirname "$0")/desktop.sh"
command -v xev >/dev/null || fail "xev is not installed (scripts/install-deps installs x11-utils)"

start_desktop 1280 1024
start_accessibility
# Another program's window first: openbox centres a lone first window by itself.
open_other_window

# Every window the window manager puts on the screen, as the root window's children are configured.
xev -root -event substructure >"$work/root-events.log" 2>&1 &
pids+=($!)

step "the main window opens centred on the screen"
start_program
# shellcheck disable=SC2046
centred "the main window" $(outer_geometry "$FORM1") $(work_area)

step "the main window's frame is mapped where it stays"
frame=$(xwininfo -id "$FORM1" -tree | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p')
[ -n "$frame" ] || fail "the main window has no frame"
# The positions the frame was given from its MapNotify on: "x,y" per ConfigureNotify.
frame_positions()
{
    awk -v frame="$frame" '
        /^(MapNotify|ConfigureNotify) event/ { kind = $1; next }
        kind != "" && index($0, "window " frame ",") {
            if (kind == "MapNotify") mapped = 1
            else if (mapped && match($0, /\(-?[0-9]+,-?[0-9]+\)/)) print substr($0, RSTART + 1, RLENGTH - 2)
        }
        { kind = "" }' "$work/root-events.log"
}
frame_moved()
{
    [ "$(frame_positions | sort -u | wc -l)" -gt 1 ]
}
wait_for 10 grep -q "window $frame," "$work/root-events.log" || fail "no event of the frame $frame was seen"
# A move at the first draw would come within a tenth of a second of it.
none_within 1 frame_moved || fail "the main window's frame moved after it was mapped: $(frame_positions | tr '\n' ' ')"
positions=$(frame_positions)
echo "   frame positions after mapping: $(tr '\n' ' ' <<<"$positions")"

step "the About box opens centred over the main window"
click_control 关于本软件
about=$(wait_window '^TarnivoV2\.1$' 15 "$FORM1") || fail "关于本软件 did not show the About box"
# shellcheck disable=SC2046
centred "the About box" $(outer_geometry "$about") $(outer_geometry "$FORM1")
close_window "$about"
close_window "$FORM1"
wait_for 10 program_ended || fail "the program did not end when its window closed"

step "at scale 2 the main window, larger than the screen, fills the work area from its top-left"
export QT_SCALE_FACTOR=2
start_program
unset QT_SCALE_FACTOR
read -r x y w h <<<"$(outer_geometry "$FORM1")"
read -r ax ay aw ah <<<"$(work_area)"
# Made as large as the area, to two pixels of its own (four of the screen's): Qt knows the frame
# only in whole pixels of its own, and rounds a frame edge of an odd width up.
{ [ "$w" -le "$aw" ] && [ "$h" -le "$ah" ] && [ $((aw - w)) -le 4 ] && [ $((ah - h)) -le 4 ]; } ||
    fail "at scale 2 the window (${w}x$h) does not fill the work area (${aw}x$ah)"
# Qt places a window in whole pixels of its own, two of the screen's at scale 2: a frame edge of
# an odd width leaves the window a pixel right of or below the corner, never beyond it.
{ [ $((x - ax)) -ge 0 ] && [ $((x - ax)) -lt 2 ] && [ $((y - ay)) -ge 0 ] && [ $((y - ay)) -lt 2 ]; } ||
    fail "at scale 2 the window is at $x,$y, not at the work area's top-left $ax,$ay"
echo "   at scale 2: ${w}x$h at $x,$y in the work area $ax,$ay ${aw}x$ah"

echo "PASS"
