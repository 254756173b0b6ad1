#!/usr/bin/env bash
# The main window on a screen too small for it: at QT_SCALE_FACTOR=2 on a 1280x1024 screen the
# window (1510x1087 at that scale) is made to fit the work area and its sheet scrolls, so that Tab
# brings every control into sight, whole. At scale 1 nothing scrolls. Controls and their places on the
# screen are read over the accessibility bus (AT-SPI).

# The accessibility bus hangs off a session bus of the test's own.
if [ -z "${TARNIVO_TEST_SESSION_BUS:-}" ]; then
    command -v dbus-run-session >/dev/null || { echo "FAIL: dbus-run-session is not installed (scripts/install-deps installs dbus)" >&2; exit 1; }
    TARNIVO_TEST_SESSION_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
here=$(cd "$(dirname "$0")" && pwd)
source "$here/desktop.sh"

atspi=(/usr/bin/python3 "$here/screen_reader.py")
launcher=/usr/libexec/at-spi-bus-launcher
[ -x "$launcher" ] || fail "$launcher is missing (scripts/install-deps installs at-spi2-core)"

start_desktop 1280 1024
"$launcher" --launch-immediately >"$work/at-spi-bus.log" 2>&1 &
pids+=($!)
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
open_other_window

# inside <x y w h> <area x y w h>: the first rectangle lies inside the second.
inside()
{
    [ "$1" -ge "$5" ] && [ "$2" -ge "$6" ] && [ $(($1 + $3)) -le $(($5 + $7)) ] && [ $(($2 + $4)) -le $(($6 + $8)) ]
}

focused_is_not()
{
    local now
    now=$("${atspi[@]}" focused 2>/dev/null) || return 1
    [ "${now%%|*}" != "$1" ]
}

step "at scale 1 the window is the sheet's size and nothing scrolls"
start_program
wait_for 20 bash -c "'${atspi[0]}' '${atspi[1]}' focused >/dev/null 2>&1" || fail "no control of the program has the focus"
bars=$("${atspi[@]}" scroll-bars)
[ "$bars" = "scroll bar:主题颜色" ] || fail "at scale 1 the showing scroll bars are: $(tr '\n' ',' <<<"$bars")"
read -r _ _ w _ <<<"$(inner_geometry "$FORM1")"
[ "$w" -eq 754 ] || fail "at scale 1 the window is $w pixels wide, not 754"
kill "$program_pid"
wait_for 10 program_ended || fail "the program did not end"

# (That the window then fits the work area is main_window_placement.sh's to check.)
step "at scale 2 the sheet scrolls, and Tab brings every control into sight"
QT_SCALE_FACTOR=2 start_program
# The window as AT-SPI gives it, in the same coordinates as the controls' boxes.
read -r ix iy iw ih <<<"$("${atspi[@]}" box TarnivoV2.1)"
bars=$("${atspi[@]}" scroll-bars | grep -vxF "scroll bar:主题颜色" || true)
[ -n "$bars" ] || fail "at scale 2 the sheet shows no scroll bar of its own"
wait_for 20 bash -c "'${atspi[0]}' '${atspi[1]}' focused >/dev/null 2>&1" || fail "no control of the program has the focus"
first=$("${atspi[@]}" focused)
first=${first%%|*}
seen=()
# Round the whole tab chain, back to the first control.
for ((i = 0; i < 80; i++)); do
    now=$("${atspi[@]}" focused)
    xdotool key --clearmodifiers Tab
    wait_for 10 focused_is_not "${now%%|*}" || fail "Tab did not move the focus on from ${now%%|*}"
    now=$("${atspi[@]}" focused)
    name=${now%%|*}
    read -r cx cy cw ch <<<"${now#*|}"
    inside "$cx" "$cy" "$cw" "$ch" "$ix" "$iy" "$iw" "$ih" ||
        fail "$name has the focus at $cx,$cy ${cw}x$ch, out of sight of the window at $ix,$iy ${iw}x$ih"
    seen+=("$name")
    [ "$name" != "$first" ] || break
done
[ "$name" = "$first" ] || fail "Tab did not come round to $first in 80 steps"
for want in 集线器/交换机\ 价格 数量 总体价格 计算 退出程序 主题颜色; do
    printf '%s\n' "${seen[@]}" | grep -qxF "$want" || fail "Tab never reached $want: $(printf '%s,' "${seen[@]}")"
done
echo "   ${#seen[@]} controls, each in sight when focused"

echo "PASS"
