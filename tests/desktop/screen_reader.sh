#!/usr/bin/env bash
# What a screen reader hears, read from the real accessibility bus (AT-SPI) with pyatspi while the
# focus moves with real keys: every list by its field name and then its value, before and after a
# pick; the hue scroll bar by its purpose; an emptied advice label as empty; the About box and the
# web window as windows with their titles; Tab round the web window, out of its page and back to 执行.

# The accessibility bus hangs off a session bus of the test's own.
if [ -z "${TARNIVO_TEST_SESSION_BUS:-}" ]; then
    command -v dbus-run-session >/dev/null || { echo "FAIL: dbus-run-session is not installed (scripts/install-deps installs dbus)" >&2; exit 1; }
    TARNIVO_TEST_SESSION_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/desktop.sh"

reader=(/usr/bin/python3 "$(dirname "$0")/screen_reader.py")
launcher=/usr/libexec/at-spi-bus-launcher
[ -x "$launcher" ] || fail "$launcher is missing (scripts/install-deps installs at-spi2-core)"
"${reader[0]}" -c 'import pyatspi' 2>"$work/pyatspi.log" || fail "pyatspi cannot be loaded (python3-pyatspi): $(cat "$work/pyatspi.log")"

start_desktop
"$launcher" --launch-immediately >"$work/at-spi-bus.log" 2>&1 &
pids+=($!)
heard=$work/heard
"${reader[@]}" listen "$heard" >"$work/listener.log" 2>&1 &
pids+=($!)
wait_for 30 grep -qs '^listening$' "$heard" || fail "the listener did not start: $(cat "$work/listener.log")"

export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
start_program

# The lines heard since line $1.
heard_since()
{
    tail -n +"$(($1 + 1))" "$heard"
}

heard_more_than()
{
    [ "$(wc -l <"$heard")" -gt "$1" ]
}

# hear <keys> <line>: the keys move the focus, and the first object then announced is <line>
# ("role|name|value").
hear()
{
    local keys=$1 want=$2 before got
    before=$(wc -l <"$heard")
    xdotool key --clearmodifiers "$keys"
    wait_for 10 heard_more_than "$before" || fail "after $keys nothing was announced"
    got=$(heard_since "$before" | head -n 1)
    [ "$got" = "$want" ] || fail "after $keys the reader heard \"$got\", not \"$want\""
    echo "   $keys: $got"
}

# hear_after_pick <line>: Alt+Down opens the list, Down and Return pick the next entry, and the
# list is then announced as <line> (the first line heard once the open list is gone).
hear_after_pick()
{
    local want=$1 before got
    before=$(wc -l <"$heard")
    xdotool key --clearmodifiers alt+Down
    # The open list announces the entry it stands on, then each entry it moves to.
    wait_for 10 entries_heard_since "$before" 1 || fail "Alt+Down did not open the list"
    xdotool key Down
    wait_for 10 entries_heard_since "$before" 2 || fail "Down did not move in the open list"
    xdotool key Return
    wait_for 10 bash -c "tail -n +$((before + 1)) '$heard' | grep -q '^combo box|'" ||
        fail "after a pick the list was not announced; heard: $(heard_since "$before" | tr '\n' ';')"
    got=$(heard_since "$before" | grep '^combo box|' | head -n 1)
    [ "$got" = "$want" ] || fail "after a pick the reader heard \"$got\", not \"$want\""
    echo "   pick: $got"
}

# entries_heard_since <line> <count>: at least <count> entries of an open list were heard since <line>.
entries_heard_since()
{
    [ "$(heard_since "$1" | grep -c '^list item|')" -ge "$2" ]
}

application_tree()
{
    "${reader[@]}" tree "$1" 2>&1
}

step "the first model list at start, then by Tab and Shift+Tab"
wait_for 15 grep -q '^combo box|' "$heard" || fail "the focused list was not announced at start"
[ "$(grep -m1 '^combo box|' "$heard")" = "combo box|CPU 品牌型号|" ] ||
    fail "at start the reader heard \"$(grep -m1 '^combo box|' "$heard")\""
hear Tab "text|CPU 价格|"
hear shift+Tab "combo box|CPU 品牌型号|"

step "the first model list after a pick: field name, then the model picked"
# The open list starts on its first entry: Down picks the second.
picked_cpu=$(iconv -f GBK -t UTF-8 "$program/sys.ini" | tr -d '\r' | sed -n 's/^CPU1=//p')
[ -n "$picked_cpu" ] || fail "no CPU1 in the catalogue"
hear_after_pick "combo box|CPU 品牌型号|$picked_cpu"
hear Tab "text|CPU 价格|"
hear shift+Tab "combo box|CPU 品牌型号|$picked_cpu"
hear Tab "text|CPU 价格|"

step "every model list by its field name, then the quantity, the discount and the total"
rows=(CPU CPU风扇 主板 内存 硬盘 显卡 声卡 光驱1 光驱2 软驱 机箱+电源 键盘+鼠标 显示器
    调制解调器 网卡 音响 耳麦 闪存盘 打印机 扫描仪 摄象头 数码相机 MP3播放器 电脑桌椅 手写板 集线器/交换机)
[ ${#rows[@]} -eq 26 ] || fail "the table of rows has ${#rows[@]} rows"
for row in "${rows[@]:1}"; do
    hear Tab "combo box|$row 品牌型号|"
    hear Tab "text|$row 价格|"
done
hear Tab "text|数量|1"
hear Tab "combo box|折扣|10"

step "the discount after a pick: 折扣, then the discount picked"
hear_after_pick "combo box|折扣|9"
hear Tab "text|总体价格|"
hear shift+Tab "combo box|折扣|9"
hear Tab "text|总体价格|"

step "计算, and the advice it empties is read as empty"
hear Tab "push button|计算|"
label_before=$(application_tree Tarnivo | grep -F 'panel:给您的建议 > label:' | tail -n 1)
[[ $label_before == *'label:注意！'* ]] || fail "before 计算 the second advice label reads \"$label_before\""
# Keypad Enter presses the focused button, as Space does.
xdotool key KP_Enter
wait_for 10 bash -c "'${reader[0]}' '${reader[1]}' tree Tarnivo | grep -F 'panel:给您的建议 > label:' | tail -n 1 | grep -q 'label:$'" ||
    fail "after 计算 the emptied advice label reads \"$(application_tree Tarnivo | grep -F 'panel:给您的建议 > label:' | tail -n 1)\""
echo "   Label35 after 计算: $(application_tree Tarnivo | grep -F 'panel:给您的建议 > label:' | tail -n 1)"

step "the buttons, then the hue scroll bar by its purpose"
for button in 清除 最新价格查寻 生成WORD文档 生成TXT文档 关于本软件 退出程序; do
    hear Tab "push button|$button|"
done
hear Tab "scroll bar|主题颜色|0"
hear Tab "combo box|CPU 品牌型号|$picked_cpu"

step "the About box is a dialog with its title"
press ctrl+a
about=$(wait_window '^TarnivoV2\.1$' 15 "$FORM1") || fail "Ctrl+A did not show the About box"
wait_for 10 bash -c "'${reader[0]}' '${reader[1]}' tree Tarnivo | grep -qx 'dialog:TarnivoV2.1'" ||
    fail "the About box is not a dialog named TarnivoV2.1: $(application_tree Tarnivo | grep -v ' > ')"
# EXIT has the focus: Enter closes the box.
xdotool windowactivate --sync "$about" key --clearmodifiers Return
wait_for 10 window_gone "$about" || fail "Enter on EXIT did not close the About box"

step "the web window is a frame with its title"
press ctrl+s
web=$(wait_window '^WEB$' 60) || fail "Ctrl+S did not show the web window"
wait_for 10 bash -c "'${reader[0]}' '${reader[1]}' tree Tarnivo | grep -qx 'frame:WEB'" ||
    fail "the web window is not a frame named WEB: $(application_tree Tarnivo | grep -v ' > ')"
# The browser's hidden drawing surface is no window a reader should list.
top_level=$(application_tree Tarnivo | grep -v ' > ')
[[ $top_level != *Offscreen* ]] || fail "the browser's hidden surface is listed as a window: $top_level"

step "Tab goes round the web window: the page in its place, then back to 执行 and the address box"
# hear_prefix <keys> <start>: the keys move the focus, and the first object then announced starts
# with <start> ("role|name|").
hear_prefix()
{
    local keys=$1 want=$2 before got
    before=$(wc -l <"$heard")
    xdotool key --clearmodifiers "$keys"
    wait_for 10 heard_more_than "$before" || fail "after $keys nothing was announced"
    got=$(heard_since "$before" | head -n 1)
    [[ $got == "$want"* ]] || fail "after $keys the reader heard \"$got\", not \"$want...\""
    echo "   $keys: $got"
}
"${reader[@]}" focus 执行 || [ $? -eq 3 ] || fail "执行 did not take the focus"
xdotool windowactivate --sync "$web" >/dev/null 2>&1 || true
for round in 1 2; do
    hear_prefix Tab "text|地址|"
    hear_prefix Tab "push button|返回|"
    # Into the page (which a reader may not hear: the page speaks for itself), through whatever it
    # holds that takes the focus, and out of it to 我的主页, the next of the window's controls.
    tabs=0
    start=$(wc -l <"$heard")
    until tail -n 1 "$heard" | grep -q '^push button|我的主页|'; do
        ((tabs < 16)) || fail "Tab did not leave the page for 我的主页; heard: $(heard_since "$start" | tr '\n' ';')"
        tabs=$((tabs + 1))
        before=$(wc -l <"$heard")
        xdotool key Tab
        wait_for 3 heard_more_than "$before" || true
    done
    # What the page holds is its own affair (an engine's error page has buttons of its own); none of
    # the window's other controls may come between it and 我的主页.
    if heard_since "$start" | grep -Eq '^(push button\|(关闭|小熊在线|硅谷动力|IT产品比较网|中关村在线|联合商情|硬件网址集|执行|返回)|text\|地址)\|'; then
        fail "Tab from the page went by other controls first: $(heard_since "$start" | tr '\n' ';')"
    fi
    echo "   Tab x$tabs: through the page to 我的主页"
    for button in 关闭 小熊在线 硅谷动力 IT产品比较网 中关村在线 联合商情 硬件网址集 执行; do
        hear_prefix Tab "push button|$button|"
    done
done

# Keypad Enter on 关闭 closes the window.
"${reader[@]}" focus 关闭 || fail "关闭 did not take the focus"
wait_for 10 bash -c "tail -n 1 '$heard' | grep -q '|关闭|'" || fail "关闭 was not announced: $(tail -n 1 "$heard")"
xdotool key KP_Enter
wait_for 20 window_gone "$web" || fail "keypad Enter on 关闭 did not close the web window"

echo "PASS"
