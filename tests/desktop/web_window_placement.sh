#!/usr/bin/env bash
# The web window under a window manager: it opens centred on the screen with its frame, and its
# browser takes the size the resize rule gives for the window's outer size (frame and title bar
# included) from the first show on, and again after the user resizes it.
# Arguments: <staged program folder> <window probe module>
source "$(dirname "$0")/desktop.sh"
probe=$2
[ -f "$probe" ] || fail "no window probe at $probe"

start_desktop 1280 1024
open_other_window
export PROGRAM_PRELOAD=$probe TARNIVO_WINDOW_REPORT=$work/windows
start_program

# The browser's size by the rule, in pixels, for an outer size in pixels: the outer width less
# 400 twips and the outer height less 1650 twips, never below 0 (15 twips a pixel).
rule_size()
{
    local w=$(($1 * 15 - 400)) h=$(($2 * 15 - 1650))
    ((w < 0)) && w=0
    ((h < 0)) && h=0
    echo "$(((w + 7) / 15)) $(((h + 7) / 15))"
}

browser_size()
{
    sed -n 's/^control WebBrowser //p' "$TARNIVO_WINDOW_REPORT" 2>/dev/null | head -n 1
}

# browser_has_rule_size <web window id>: the browser has the size the rule gives for the window's
# outer size as the window manager shows it now.
browser_has_rule_size()
{
    local x y w h
    read -r x y w h <<<"$(outer_geometry "$1")"
    [ "$(browser_size)" = "$(rule_size "$w" "$h")" ]
}

# browser_follows_rule <web window id>: waits until the browser has that size.
browser_follows_rule()
{
    local x y w h
    if ! wait_for 10 browser_has_rule_size "$1"; then
        read -r x y w h <<<"$(outer_geometry "$1")"
        fail "outer size ${w}x$h: the browser is $(browser_size), the rule gives $(rule_size "$w" "$h")"
    fi
}

step "the web window opens centred on the screen"
press ctrl+s
web=$(wait_window '^WEB$' 60) || fail "Ctrl+S did not show the web window"
# Let the window manager's frame and a second placement, if any, settle.
sleep 1
# shellcheck disable=SC2046
centred "the web window" $(outer_geometry "$web") $(work_area)

step "from the first show, the browser follows the rule for the outer size"
browser_follows_rule "$web"

step "after the user resizes the window too"
xdotool windowsize --sync "$web" 900 600
browser_follows_rule "$web"

echo "PASS"
