#!/usr/bin/env bash
# What a real screen reader, Orca, speaks while the program is driven with real keys and clicks.
# Orca runs on the test's own session bus with a settings folder of the test's own, whose
# orca-customizations.py starts no speech server and has the debug file written line by line;
# what Orca would say is read from that file's SPEECH OUTPUT lines (orca_speech.py).

# The accessibility bus hangs off a session bus of the test's own.
if [ -z "${TARNIVO_TEST_SESSION_BUS:-}" ]; then
    command -v dbus-run-session >/dev/null || { echo "FAIL: dbus-run-session is not installed (scripts/install-deps installs dbus)" >&2; exit 1; }
    TARNIVO_TEST_SESSION_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
here=$(cd "$(dirname "$0")" && pwd)
source "$here/desktop.sh"

orca=$(command -v orca || true)
[ -n "$orca" ] || fail "Orca is not installed (scripts/install-deps installs orca)"
atspi=(/usr/bin/python3 "$here/screen_reader.py")
speech=(/usr/bin/python3 "$here/orca_speech.py")
launcher=/usr/libexec/at-spi-bus-launcher
[ -x "$launcher" ] || fail "$launcher is missing (scripts/install-deps installs at-spi2-core)"

start_desktop
"$launcher" --launch-immediately >"$work/at-spi-bus.log" 2>&1 &
pids+=($!)

debug=$work/orca.debug
# (The kernel keeps the first 15 characters of a process name.)
speech_servers_before=$(pgrep -c -x speech-dispatch || true)
mkdir -p "$work/orca-settings"
cp "$here/orca-customizations.py" "$work/orca-settings/"
# In English whatever the machine's locale, so that a failure reads the same everywhere.
LANG=C.UTF-8 LC_ALL='' "$orca" -u "$work/orca-settings" --debug-file "$debug" >"$work/orca.log" 2>&1 &
pids+=($!)

mark()
{
    "${speech[@]}" lines "$debug"
}

said_since()
{
    "${speech[@]}" said "$debug" "$1"
}

# said_contains <mark> <text>: Orca has said the text since the mark.
said_contains()
{
    said_since "$1" | grep -qF -- "$2"
}

# said_at_least <mark> <count>: Orca has said at least that many things since the mark.
said_at_least()
{
    [ "$(said_since "$1" | wc -l)" -ge "$2" ]
}

wait_for 60 test -s "$debug" || fail "Orca did not start: $(cat "$work/orca.log")"
wait_for 60 bash -c "'${speech[0]}' '${speech[1]}' said '$debug' 0 | grep -q ." || fail "Orca said nothing at start: $(cat "$work/orca.log")"
[ "$(pgrep -c -x speech-dispatch || true)" = "$speech_servers_before" ] || fail "Orca started a speech server"

# The program's links are handed to xdg-open: this one writes down what it was given.
mkdir -p "$work/no-office"
cat >"$work/no-office/xdg-open" <<END
#!/bin/sh
printf '%s\n' "\$1" >>"$work/opened"
END
chmod +x "$work/no-office/xdg-open"

export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
start_program
wait_for 30 said_contains 0 "CPU 品牌型号" || fail "Orca did not present the first model list: $(said_since 0 | tr '\n' '|')"

# focus <name>: the control of that name takes the focus (over AT-SPI), and Orca has presented it.
focus()
{
    local m status=0
    m=$(mark)
    "${atspi[@]}" focus "$1" || status=$?
    [ "$status" -ne 3 ] || return 0
    [ "$status" -eq 0 ] || fail "could not focus $1"
    wait_for 10 said_contains "$m" "$1" || fail "Orca did not present $1 after it took the focus: $(said_since "$m" | tr '\n' '|')"
}

# type_into <name> <text>: types the text into the box of that name, replacing what it held.
type_into()
{
    focus "$1"
    xdotool key --clearmodifiers End shift+Home BackSpace
    xdotool type --delay 30 -- "$2"
}

# hears_value <keys> <name> <value>: after the keys, Orca presents the control named <name> with
# its whole value.
hears_value()
{
    local keys=$1 name=$2 value=$3 m heard
    m=$(mark)
    # shellcheck disable=SC2086
    xdotool key --clearmodifiers $keys
    if ! wait_for 10 "${speech[@]}" value "$debug" "$m" "$name" "$value" >/dev/null; then
        heard=$("${speech[@]}" value "$debug" "$m" "$name" "$value" || true)
        fail "after $keys Orca presented $name as \"$heard\", not with \"$value\" (said: $(said_since "$m" | tr '\n' '|'))"
    fi
    echo "   $keys → $name: $("${speech[@]}" value "$debug" "$m" "$name" "$value")"
}

step "a price box and the quantity are read whole"
type_into "CPU 价格" 2000
focus "CPU风扇 品牌型号"
hears_value shift+Tab "CPU 价格" 2000
focus "集线器/交换机 价格"
hears_value Tab 数量 1
type_into 数量 3
focus 折扣
hears_value shift+Tab 数量 3
type_into 数量 1

step "the discount and a picked model are read whole"
type_into 折扣 8.5
focus 总体价格
hears_value shift+Tab 折扣 8.5
type_into 折扣 10
picked=$(iconv -f GBK -t UTF-8 "$program/sys.ini" | tr -d '\r' | sed -n 's/^内存1=//p')
[ -n "$picked" ] || fail "no 内存1 in the catalogue"
focus "内存 品牌型号"
m=$(mark)
xdotool key --clearmodifiers alt+Down
# The key's echo, then the open list.
wait_for 10 said_at_least "$m" 2 || fail "Orca did not present the open list: $(said_since "$m" | tr '\n' '|')"
xdotool key Down Return
xdotool key --clearmodifiers Tab
focus "内存 价格"
m=$(mark)
xdotool key --clearmodifiers shift+Tab
wait_for 10 said_contains "$m" "$picked" || fail "Orca did not read the picked model \"$picked\": $(said_since "$m" | tr '\n' '|')"
echo "   内存 品牌型号: $(said_since "$m" | tr '\n' ' ')"

# press <how>: presses the focused control with a key, or clicks the named control with the mouse.
press_with()
{
    local how=$1 x y
    case $how in
    click:*)
        read -r x y <<<"$("${atspi[@]}" where "${how#click:}")"
        xdotool mousemove "$x" "$y" click 1
        ;;
    *) xdotool key --clearmodifiers "$how" ;;
    esac
}

# occurrences <text> <in>: how many times the text occurs in the other.
occurrences()
{
    local in=$2
    echo $((($(printf '%s' "$in" | wc -c) - $(printf '%s' "${in//"$1"/}" | wc -c)) / $(printf '%s' "$1" | wc -c)))
}

step "after 计算 Orca speaks the total, then the advice, once"
balance="您的显卡太次了！发挥不出CPU的效能！"
# how | CPU price | total | price-class advice
results=(
    "click:计算|2000|2000|价位很低的电脑，文字编辑和一些常用的工具软件应该能应付得过来。"
    "space|4500|4500|性价比较高的电脑，普通图形处理和绝大多数3D游戏应该能应付得过来。"
    "Return|6000|6000|您的电脑是现在的主流配置！性能应该不错。"
)
for result in "${results[@]}"; do
    IFS='|' read -r how price total advice <<<"$result"
    type_into "CPU 价格" "$price"
    [[ $how == click:* ]] || focus 计算
    m=$(mark)
    press_with "$how"
    wait_for 10 said_contains "$m" "$balance" || fail "after 计算 by $how Orca did not speak the advice: $(said_since "$m" | tr '\n' '|')"
    # Tab moves on to 清除: once Orca has presented it, whatever 计算 made it say has been said.
    xdotool key --clearmodifiers Tab
    wait_for 10 said_contains "$m" 清除 || fail "Orca did not present 清除: $(said_since "$m" | tr '\n' '|')"
    heard=$(said_since "$m" | sed '/清除/,$d' | tr '\n' ' ')
    for text in "$total" "$advice" "$balance"; do
        [ "$(occurrences "$text" "$heard")" -eq 1 ] || fail "after 计算 by $how Orca said \"$text\" not once: $heard"
    done
    [[ $heard == *"$total"*"$advice"*"$balance"* ]] || fail "after 计算 by $how Orca spoke the results out of order: $heard"
    echo "   $how: $heard"
done
focus 折扣
hears_value Tab 总体价格 6000

step "after a failed 计算 the error box is spoken, and then the bad text whole"
type_into "CPU 价格" 12a
focus 计算
m=$(mark)
xdotool key --clearmodifiers space
box=$(wait_window '^TarnivoV2\.1$' 15 "$FORM1") || fail "计算 showed no error box"
# (Orca 43 speaks the box's title and its button, not its text: so it did before, and it is left so.)
wait_for 10 said_contains "$m" TarnivoV2.1 || fail "Orca did not present the error box: $(said_since "$m" | tr '\n' '|')"
echo "   the box: $(said_since "$m" | tr '\n' ' ')"
hears_value Return "CPU 价格" 12a
window_gone "$box" || fail "Return did not close the error box"
[[ $(said_since "$m") != *"$balance"* ]] || fail "a failed 计算 announced a result: $(said_since "$m" | tr '\n' '|')"
type_into "CPU 价格" 8000

step "Enter where no button has the focus changes nothing"
focus "CPU 价格"
m=$(mark)
xdotool key --clearmodifiers Return Tab
wait_for 10 said_contains "$m" "CPU风扇 品牌型号" || fail "Orca did not present the next list: $(said_since "$m" | tr '\n' '|')"
[[ $(said_since "$m") != *"$balance"* ]] || fail "Enter in a price box ran 计算"
windows=$(xdotool search --onlyvisible --name '^(TarnivoV2\.1|WEB)$' | grep -cvx "$FORM1" || true)
[ "$windows" -eq 0 ] || fail "Enter in a price box opened $windows windows"

step "the About box: Enter opens it, Tab reaches the links, Space and Enter open them, Esc closes it"
focus 关于本软件
xdotool key --clearmodifiers Return
about=$(wait_window '^TarnivoV2\.1$' 15 "$FORM1") || fail "Enter on 关于本软件 did not show the About box"
wait_for 10 said_contains 0 EXIT || fail "Orca did not present EXIT in the About box"
home=$(sed -n 's/.*kHomePage = QStringLiteral("\(.*\)");/\1/p' "$here/../../src/common/Author.h")
mail=$(sed -n 's/.*kMail = QStringLiteral("\(.*\)");/\1/p' "$here/../../src/common/Author.h")
if [ -z "$home" ] || [ -z "$mail" ]; then fail "the author's addresses were not found"; fi
# link | key that opens it | what the desktop is asked to open
links=("$home|space|http://$home" "$mail|Return|mailto:$mail")
for link in "${links[@]}"; do
    IFS='|' read -r name key address <<<"$link"
    m=$(mark)
    xdotool key --clearmodifiers Tab
    wait_for 10 said_contains "$m" "$name" || fail "Tab did not bring Orca to the link $name: $(said_since "$m" | tr '\n' '|')"
    echo "   Tab: $(said_since "$m" | tr '\n' ' ')"
    [[ $("${atspi[@]}" link "$name") == "link "?* ]] || fail "$name is no link with an action: $("${atspi[@]}" link "$name")"
    xdotool key --clearmodifiers "$key"
    wait_for 10 grep -qxF "$address" "$work/opened" 2>/dev/null || fail "$key on $name did not open $address"
done
m=$(mark)
xdotool key --clearmodifiers Tab
wait_for 10 said_contains "$m" EXIT || fail "Tab did not come back to EXIT: $(said_since "$m" | tr '\n' '|')"
xdotool key --clearmodifiers Escape
wait_for 10 window_gone "$about" || fail "Esc did not close the About box"
press ctrl+a
about=$(wait_window '^TarnivoV2\.1$' 15 "$FORM1") || fail "Ctrl+A did not show the About box"
xdotool windowactivate --sync "$about" key --clearmodifiers Return
wait_for 10 window_gone "$about" || fail "Enter on EXIT did not close the About box"

# (Keypad Enter is Orca's own key, "where am I": test_desktop_screen_reader presses buttons with it.)
step "the web window: Enter on 最新价格查寻 opens it, Enter on 关闭 closes it"
focus 最新价格查寻
xdotool key --clearmodifiers Return
web=$(wait_window '^WEB$' 60) || fail "Enter on 最新价格查寻 did not show the web window"
focus 关闭
xdotool key --clearmodifiers Return
wait_for 20 window_gone "$web" || fail "Enter on 关闭 did not close the web window"

echo "PASS"
