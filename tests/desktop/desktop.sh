# shellcheck shell=bash
# Shared by the desktop tests: a real X server (Xvfb) with a real window manager (openbox), the
# staged program started in a folder of its own, and reading windows back with xdotool, xwininfo
# and xprop. Arguments of every script: <staged program folder (build/dist)>
set -eEuo pipefail

# The tests find the program's controls by their accessible names, over the accessibility bus
# (AT-SPI), which hangs off a session bus: each test runs on a session bus of its own.
if [ -z "${TARNIVO_TEST_SESSION_BUS:-}" ]; then
    command -v dbus-run-session >/dev/null ||
        { echo "FAIL: dbus-run-session is not installed (scripts/install-deps installs dbus-daemon)" >&2; exit 1; }
    TARNIVO_TEST_SESSION_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
# A step that fails where no check expected it still says which one it was. (Only the script's
# own steps: a search inside a command substitution may find nothing and say so by its status.)
trap '[ "$BASH_SUBSHELL" -ne 0 ] || echo "FAIL: \"$BASH_COMMAND\" failed with status $? (${BASH_SOURCE[0]}:$LINENO)" >&2' ERR

dist=$1
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

fail()
{
    echo "FAIL: $*" >&2
    # What the X server, the window manager and the program said, for the failure's cause.
    local log
    for log in "${work:-/nonexistent}"/*.log; do
        [ -s "$log" ] && { echo "--- $(basename "$log"):"; tail -n 20 "$log"; } >&2
    done
    exit 1
}

step()
{
    echo "-- $*"
}

for tool in Xvfb openbox xdotool xwininfo xprop xmessage iconv; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps installs it)"
done
[ -x "$dist/tarnivo" ] || fail "no staged program in $dist"

work=$(mktemp -d "${TMPDIR:-/tmp}/tarnivo-desktop-test.XXXXXX")
pids=()
cleanup()
{
    local pid
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        pid=${pids[i]}
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

# Polls a command until it succeeds, for at most $1 seconds.
wait_for()
{
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# none_within <seconds> <command...>: true when the command, which checks for the event that would
# have come, does not succeed within that margin. It returns at once when the event comes.
none_within()
{
    ! wait_for "$@"
}

# The X server and the window manager, on a display number the server picks itself.
start_desktop()
{
    local width=${1:-1280} height=${2:-1024}
    # -noreset: the server would otherwise start afresh whenever its last client leaves, which
    # can drop a client (the window manager) that is just connecting.
    Xvfb -displayfd 3 -screen 0 "${width}x${height}x24" -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
    pids+=($!)
    wait_for 20 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    DISPLAY=":$(head -n 1 "$work/display")"
    export DISPLAY
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    pids+=($!)
    wait_for 20 window_manager_running || fail "openbox did not start: $(cat "$work/openbox.log")"
}

# The accessibility bus, and the program's controls on it (Qt offers them only where asked to, or
# where a screen reader runs). Called once, after start_desktop.
start_accessibility()
{
    local launcher=/usr/libexec/at-spi-bus-launcher
    [ -x "$launcher" ] || fail "$launcher is missing (scripts/install-deps installs at-spi2-core)"
    "$launcher" --launch-immediately >"$work/at-spi-bus.log" 2>&1 &
    pids+=($!)
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}

# atspi <command> <argument>: screen_reader.py's answer about the program on the accessibility bus.
atspi()
{
    /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/screen_reader.py" "$@"
}

# click_control <accessible name>: clicks the middle of the program's showing control of that name
# (the one that takes the focus, where a label shares it), where the accessibility bus puts it.
click_control()
{
    local at x y
    at=$(atspi where "$1") || fail "no showing control named \"$1\" on the accessibility bus"
    read -r x y <<<"$at"
    xdotool mousemove "$x" "$y" click 1
}

window_manager_running()
{
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

other_window_shown()
{
    xdotool search --onlyvisible --class xmessage >/dev/null 2>&1
}

# What is on the screen and what xmessage said, for a report.
screen_report()
{
    {
        echo "display $DISPLAY; windows:"; xwininfo -root -children | tail -n +5
        xprop -root _NET_SUPPORTING_WM_CHECK
        echo "xmessage said:"; cat "$work/xmessage.log"
        ps -eo pid,args | grep -E '[X]vfb|[o]penbox|[x]message'
    } 2>&1 || true
}

# A window of another program, so that the window manager has something on the screen already
# (openbox centres a lone first window by itself, which would hide the program's own placement).
# It is only the scenery of the test: on a loaded machine it has once in a while not shown in
# 20 s, so a second one is started then, and what the screen held is said either way.
open_other_window()
{
    local attempt
    for attempt in 1 2; do
        xmessage -geometry +0+0 "another program" >"$work/xmessage.log" 2>&1 &
        pids+=($!)
        wait_for 20 other_window_shown && return 0
        echo "xmessage did not show (attempt $attempt); $(screen_report)" >&2
    done
    fail "xmessage did not show"
}

# Copies the staged program into a folder of its own (it keeps sys.ini and its exports beside
# itself) and starts it there, with the module named by PROGRAM_PRELOAD preloaded if any. The office is kept out of its search path, so that the Word export
# answers at once that no office is installed.
start_program()
{
    program=$work/program
    rm -rf "$program"
    cp -a "$dist" "$program"
    mkdir -p "$work/no-office"
    env -u QT_QPA_PLATFORM PATH="$work/no-office" LANG=zh_CN.UTF-8 LC_ALL= \
        LD_PRELOAD="${PROGRAM_PRELOAD:-}" "$program/tarnivo" >"$work/program.log" 2>&1 &
    program_pid=$!
    pids+=("$program_pid")
    FORM1=$(wait_window '^TarnivoV2\.1$' 30) || fail "the main window did not show: $(cat "$work/program.log")"
    activate "$FORM1"
}

# activate <id>: makes the window the active one, as a click on it would, and waits until the
# window manager says it is.
activate()
{
    xdotool windowactivate --sync "$1" >/dev/null 2>&1 || fail "window $1 could not be activated"
    wait_for 10 is_active "$1" || fail "window $1 did not become the active window"
}

is_active()
{
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$(($1))" ]
}

# wait_window <title pattern> <seconds> [known window ids...]: the id of a shown window of the
# program with that title that is none of the known ones.
wait_window()
{
    local pattern=$1 seconds=$2
    shift 2
    local deadline=$((SECONDS + seconds)) id known
    while [ "$SECONDS" -lt "$deadline" ]; do
        for id in $(xdotool search --onlyvisible --name "$pattern" 2>/dev/null); do
            for known in "$@"; do
                [ "$id" = "$known" ] && continue 2
            done
            echo "$id"
            return 0
        done
        sleep 0.1
    done
    return 1
}

# The id of the program's open popup (a menu, an open list): Qt shows one as a window of the
# program's own that the window manager does not frame (override-redirect). Fails when none shows.
program_popup()
{
    local id info
    for id in $(xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p'); do
        info=$(xwininfo -id "$id" 2>/dev/null) || continue
        grep -q 'Map State: IsViewable' <<<"$info" && grep -q 'Override Redirect State: yes' <<<"$info" &&
            [ "$(xprop -id "$id" _NET_WM_PID | sed -n 's/.*= *//p')" = "$program_pid" ] && { echo "$id"; return 0; }
    done
    return 1
}

# The web window's process: the program started again, below the main window's, to run it.
web_process()
{
    pgrep -P "$program_pid" -f -- '--web-window' || true
}

window_gone()
{
    ! xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'
}

# window_type <id>: what the window tells the window manager it is: DIALOG for a message box,
# UTILITY for the About box (a tool window), NORMAL for the main and the web window.
window_type()
{
    xprop -id "$1" _NET_WM_WINDOW_TYPE | sed -n 's/^[^=]*= *_NET_WM_WINDOW_TYPE_\([A-Z]*\).*/\1/p'
}

# True once the program's process has ended (gone, or a zombie waiting for us).
program_ended()
{
    local state
    state=$(ps -o stat= -p "$program_pid" 2>/dev/null || true)
    [ -z "$state" ] || [[ $state == Z* ]]
}

# Whether a leak report of the program (not of its web window's process, which writes to the same
# log) has a stack that reaches our sources.
leak_is_ours()
{
    awk -v report="==$program_pid==ERROR: LeakSanitizer" -v ours="$source_dir/src/" '
        index($0, report) == 1 { inside = 1; next }
        inside && /^SUMMARY: AddressSanitizer/ { inside = 0 }
        inside && index($0, ours) { found = 1 }
        END { exit found ? 0 : 1 }' "$work/program.log"
}

# program_exit_ok: waits for the program to end, and succeeds when it ended well. In a sanitizer build
# a leak report that names no code of ours is let pass (and said): the libraries under the program
# keep no frame pointers, so a leak of theirs as the program ends (seen once, in Qt Core) can come
# with a stack cut short at their first frame, where no library that tests/lsan.supp names shows.
program_exit_ok()
{
    local status=0
    wait "$program_pid" || status=$?
    [ "$status" -ne 0 ] || return 0
    if grep -q "^==$program_pid==ERROR: LeakSanitizer" "$work/program.log" && ! leak_is_ours; then
        echo "-- (the program's leak report names no code of ours: let pass)"
        return 0
    fi
    return "$status"
}

# inner_geometry <id>: "x y width height" of the window's client area on the screen.
inner_geometry()
{
    local info
    info=$(xwininfo -id "$1")
    echo "$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info") $(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")" \
        "$(sed -n 's/.*Width: *//p' <<<"$info") $(sed -n 's/.*Height: *//p' <<<"$info")"
}

# outer_geometry <id>: "x y width height" of the window with the frame the window manager put around it.
outer_geometry()
{
    local x y w h extents l r t b
    read -r x y w h <<<"$(inner_geometry "$1")"
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ' ')
    [ -n "$extents" ] || fail "window $1 has no frame extents"
    IFS=, read -r l r t b <<<"$extents"
    echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}

# The screen's work area: "x y width height".
work_area()
{
    xprop -root _NET_WORKAREA | sed -n 's/.*= *//p' | cut -d, -f1-4 | tr -d ' ' | tr , ' '
}

# close_window <id> [keys]: closes a window the way its user would: through the window manager, or
# with the keys given (Return answers a message box with its default button).
close_window()
{
    activate "$1"
    xdotool key --clearmodifiers "${2:-alt+F4}"
    wait_for 20 window_gone "$1" || fail "window $1 did not close"
}

# press <keys>: sends the keys to the main window, as its user types them there.
press()
{
    activate "$FORM1"
    xdotool key --clearmodifiers "$1"
}

# centred <what> <outer x y w h> <area x y w h>: the outer rectangle sits in the middle of the area,
# to a pixel (an odd difference cannot split evenly).
centred()
{
    local what=$1 x=$2 y=$3 w=$4 h=$5 ax=$6 ay=$7 aw=$8 ah=$9
    local dx=$((2 * (x - ax) + w - aw)) dy=$((2 * (y - ay) + h - ah))
    [ "${dx#-}" -le 1 ] && [ "${dy#-}" -le 1 ] ||
        fail "$what at $x,$y size ${w}x$h is not centred in $ax,$ay ${aw}x$ah"
}

# The text export as UTF-8 text.
text_export()
{
    iconv -f GBK -t UTF-8 "$program/电脑配置单.txt" | tr -d '\r'
}
