#!/usr/bin/env bash
# The web window under a window manager: it opens centred on the screen with its frame, and its
# browser takes the size the resize rule gives for the window's outer size (frame and title bar
# included) from the first show on, and again after the user resizes it. What ends a page, or what
# is typed to end the browser, leaves the program and its main window working.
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
    cat "$TARNIVO_WINDOW_REPORT".* 2>/dev/null | sed -n 's/^control WebBrowser //p' | head -n 1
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
# Placed once the window manager has framed it, and a second placement, if any, has come.
web_centred()
{
    # shellcheck disable=SC2046
    (centred "the web window" $(outer_geometry "$web") $(work_area)) 2>/dev/null
}
# shellcheck disable=SC2046
wait_for 10 web_centred || centred "the web window" $(outer_geometry "$web") $(work_area)

step "from the first show, the browser follows the rule for the outer size"
browser_follows_rule "$web"

step "after the user resizes the window too"
xdotool windowsize --sync "$web" 900 600
browser_follows_rule "$web"

# main_window_responds <when>: the program runs, and its main window answers a key: Ctrl+A shows the
# About box, which closes again.
main_window_responds()
{
    local about
    program_ended && fail "the program ended $1"
    press ctrl+a
    about=$(wait_window '^TarnivoV2\.1$' 15 "$FORM1") || fail "the main window did not answer Ctrl+A $1"
    close_window "$about"
}

# leaves_under <pid>: the processes below one that have none below them.
leaves_under()
{
    local child children
    children=$(pgrep -P "$1" || true)
    for child in $children; do
        if [ -n "$(pgrep -P "$child" || true)" ]; then
            leaves_under "$child"
        else
            echo "$child"
        fi
    done
}

# The page processes of the program's browser: Chromium forks them, keeping its command line, from the
# zygote the web window's process starts (the one not marked --no-zygote-sandbox); under the sandbox
# (not as root) that zygote runs the one that forks them. They are the last below it.
page_processes()
{
    local zygote browser
    browser=$(web_process)
    [ -n "$browser" ] || return 0
    for zygote in $(pgrep -P "$browser" -f -- '--type=zygote' || true); do
        tr '\0' ' ' <"/proc/$zygote/cmdline" | grep -q -- '--no-zygote-sandbox' && continue
        leaves_under "$zygote"
    done
}

step "addresses that would end the browser, typed into the address box, leave the program working"
for address in chrome://gpucrash chrome://inducebrowsercrashforrealz; do
    xdotool windowactivate --sync "$web" key --clearmodifiers ctrl+l
    xdotool type --delay 20 -- "$address"
    xdotool key Return
    # The window would go with the browser, soon after the address was sent.
    none_within 3 window_gone "$web" || fail "the web window went after $address was typed"
    main_window_responds "after $address was typed"
done

step "a page process killed leaves the program working"
renderers=$(page_processes)
[ -n "$renderers" ] || fail "no page process of the browser found"
# shellcheck disable=SC2086
kill -KILL $renderers
none_within 3 window_gone "$web" || fail "the web window went with its page process"
main_window_responds "after the page process was killed"
# A new page process shows our page in its place.
wait_for 20 test -n "$(page_processes)" || fail "no page process came back to show the page"

echo "PASS"
