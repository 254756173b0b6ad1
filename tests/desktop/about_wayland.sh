#!/usr/bin/env bash
# The About box under a real Wayland compositor: weston, nested in an X server so that xdotool's
# real key and mouse events reach it and, through it, the program (a Wayland client). The box has
# no owner; once the main window has been clicked it lies behind it, and a second Ctrl+A must
# bring it back to the front and give it the keyboard. What is on top is read from weston's own
# scene graph (weston-debug), which lists the views of a layer from the top down.
source "$(dirname "$0")/desktop.sh"

for tool in weston weston-debug; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps installs weston)"
done
qt_plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
compgen -G "$qt_plugins/platforms/libqwayland*.so" >/dev/null ||
    fail "Qt's Wayland platform plugin is missing (scripts/install-deps installs qt6-wayland)"

# The X server, without a window manager: weston's output is its only window, and the keyboard
# follows the pointer into it.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
wait_for 20 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
DISPLAY=":$(head -n 1 "$work/display")"
export DISPLAY

# weston's own folder for its socket, private as the protocol asks.
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
export WAYLAND_DISPLAY=wayland-tarnivo
cat >"$work/weston.ini" <<'EOF'
[core]
shell=desktop-shell.so
[shell]
panel-position=none
EOF
# --debug offers the debug protocol that weston-debug reads the scene graph through.
weston --backend=x11-backend.so --use-pixman --width=1280 --height=1024 --socket="$WAYLAND_DISPLAY" \
    --config="$work/weston.ini" --debug >"$work/weston.log" 2>&1 &
pids+=($!)
wait_for 30 weston-debug -l >/dev/null 2>&1 || fail "weston did not start"

# toplevels: the program's top-level windows as weston stacks them, the top one first, one a
# line: "width height left top".
toplevels()
{
    timeout 10 weston-debug scene-graph 2>/dev/null | awk -v pid="$program_pid" '
        /^[ \t]*View [0-9]+ \(role xdg_toplevel, PID / { mine = index($0, "PID " pid ",") > 0; next }
        mine && /position:/ {
            sub(/->/, " ")
            gsub(/[^0-9-]+/, " ")
            split($0, n, " ")
            print n[3] - n[1], n[4] - n[2], n[1], n[2]
            mine = 0
        }'
}

# The About box is the program's only window of 320 x 256 (it has no frame).
about_count()
{
    toplevels | grep -c '^320 256 ' || true
}

about_on_top()
{
    [ "$(toplevels | wc -l)" -eq 2 ] && toplevels | head -n 1 | grep -q '^320 256 '
}

main_on_top()
{
    [ "$(toplevels | wc -l)" -eq 2 ] && ! toplevels | head -n 1 | grep -q '^320 256 '
}

program_windows()
{
    [ "$(toplevels | wc -l)" -eq "$1" ]
}

step "the program starts as a Wayland client of weston"
program=$work/program
cp -a "$dist" "$program"
mkdir -p "$work/no-office"
env -u DISPLAY QT_QPA_PLATFORM=wayland PATH="$work/no-office" LANG=zh_CN.UTF-8 LC_ALL= \
    "$program/tarnivo" >"$work/program.log" 2>&1 &
program_pid=$!
pids+=("$program_pid")
wait_for 30 program_windows 1 || fail "the main window did not show on weston: $(cat "$work/program.log")"
read -r _ _ main_x main_y <<<"$(toplevels)"

# The main window's title bar, at a point the About box does not cover: its left end, or its right
# half where the box lies over the left one. (The buttons of the title bar are at its right end.)
click_main_window()
{
    local x=$((main_x + 40)) y=$((main_y + 12)) ax=-1000 ay=-1000
    read -r _ _ ax ay <<<"$(toplevels | grep '^320 256 ' || echo "0 0 -1000 -1000")"
    if [ "$x" -ge "$ax" ] && [ "$x" -lt $((ax + 320)) ] && [ "$y" -ge "$ay" ] && [ "$y" -lt $((ay + 256)) ]; then
        x=$((ax + 320 + 20))
    fi
    # Moved onto the point, not only clicked there: weston picks the surface under the pointer as it
    # moves, and the pointer may not have moved since a window opened under it.
    xdotool mousemove "$((x + 5))" "$y" mousemove "$x" "$y" click 1
}

# raise_main_window: clicked until weston puts the main window on top. Under load a click can be lost
# between the X server and weston; what this test is about is the next Ctrl+A, not the click.
raise_main_window()
{
    local attempt
    for attempt in 1 2 3; do
        click_main_window
        wait_for 7 main_on_top && return 0
    done
    fail "the main window did not come to the front when clicked: $(toplevels)"
}

step "Ctrl+A opens the About box on top"
# The pointer into weston's output first: the X server sends keys to the window under it.
xdotool mousemove $((main_x + 40)) $((main_y + 12)) click 1
xdotool key --clearmodifiers ctrl+a
wait_for 20 about_on_top || fail "Ctrl+A did not show the About box on top: $(toplevels)"

step "a click on the main window puts the About box behind it"
raise_main_window

step "a second Ctrl+A brings the same About box back to the front"
xdotool key --clearmodifiers ctrl+a
wait_for 10 about_on_top || fail "a second Ctrl+A left the About box behind the main window: $(toplevels)"
[ "$(about_count)" -eq 1 ] || fail "there is more than one About box: $(toplevels)"

step "the About box has the keyboard: Esc closes it"
xdotool key --clearmodifiers Escape
wait_for 10 program_windows 1 || fail "Esc did not close the About box: $(toplevels)"
[ "$(about_count)" -eq 0 ] || fail "the About box is still open: $(toplevels)"

step "once more, after the box was closed: Ctrl+A, a click on the main window, Ctrl+A"
# weston gives the keyboard to no window when the focused one closes: the user clicks the main window.
click_main_window
xdotool key --clearmodifiers ctrl+a
wait_for 20 about_on_top || fail "Ctrl+A did not show the About box again: $(toplevels)"
raise_main_window
xdotool key --clearmodifiers ctrl+a
wait_for 10 about_on_top || fail "a second Ctrl+A left the About box behind the main window: $(toplevels)"

echo "PASS"
