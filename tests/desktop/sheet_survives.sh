#!/usr/bin/env bash
# The sheet survives: a kill -9 after a price was typed loses nothing (the next start offers the
# sheet, and 是 brings it back), a normal end leaves nothing to offer, a build reopens from its text
# export given as the argument and dropped on the window from another program, byte for byte, and a
# FIFO named sys.ini is never waited on.
# Arguments: <staged program folder (build/dist)> <the drag source program (tarnivo_drag_file)>
source "$(dirname "$0")/desktop.sh"
drag_source=$2
[ -x "$drag_source" ] || fail "no drag source program at $drag_source"
command -v python3 >/dev/null || fail "python3 is not installed"

start_desktop
start_accessibility
program=$work/program
mkdir -p "$work/no-office"

fresh_folder()
{
    rm -rf "$program"
    cp -a "$dist" "$program"
}

# run_program [arguments...]: the program in its folder as it stands (start_program makes a new one).
run_program()
{
    env -u QT_QPA_PLATFORM PATH="$work/no-office" LANG=zh_CN.UTF-8 LC_ALL= \
        "$program/tarnivo" "$@" >"$work/program.log" 2>&1 &
    program_pid=$!
    pids+=("$program_pid")
}

# program_window <type> <seconds>: a shown window of the program titled TarnivoV2.1 of that type
# (NORMAL: the main window; DIALOG: a message box).
program_window()
{
    local type=$1 deadline id
    deadline=$(($(date +%s%N) + $2 * 1000000000))
    for (( ; ; )); do
        for id in $(xdotool search --onlyvisible --name '^TarnivoV2\.1$' 2>/dev/null); do
            [ "$(window_type "$id")" = "$type" ] && { echo "$id"; return 0; }
        done
        [ "$(date +%s%N)" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}

exported()
{
    FORM1=$1
    press ctrl+t
    local box
    box=$(wait_window '^Export$' 15) || fail "Ctrl+T did not write the text export"
    close_window "$box" Return
}

exit_program()
{
    click_control 退出程序
    wait_for 20 program_ended || fail "退出程序 did not end the program"
    program_exit_ok || fail "the program ended with status $?"
}

recovery_files()
{
    find "$program" -maxdepth 1 -name '.sheet-*' -printf '%f\n'
}

step "a FIFO named sys.ini: the prompt, then the window within 2 s of the answer, the FIFO as it was"
fresh_folder
rm "$program/sys.ini"
mkfifo "$program/sys.ini"
fifo_before=$(stat -c '%i %F %s' "$program/sys.ini")
run_program
prompt=$(wait_window '^INI File Error$' 30) || fail "no first-run prompt: $(cat "$work/program.log")"
xdotool windowactivate --sync "$prompt" key --clearmodifiers Return
FORM1=$(program_window NORMAL 2) || fail "the main window did not show within 2 s of the answer"
[ "$(stat -c '%i %F %s' "$program/sys.ini")" = "$fifo_before" ] || fail "the FIFO was changed"
exit_program
[ "$(stat -c '%i %F %s' "$program/sys.ini")" = "$fifo_before" ] || fail "the FIFO was changed"

step "kill -9 after a price is typed: the next start offers the sheet, and Enter (是) brings it back"
fresh_folder
run_program
FORM1=$(program_window NORMAL 30) || fail "the main window did not show: $(cat "$work/program.log")"
click_control "CPU 价格"
xdotool type -- 1000
kept()
{
    grep -qsx 'price1=1000' "$program"/.sheet-*.recovery
}
wait_for 10 kept || fail "the typed price is in no recovery file: $(recovery_files)"
kill -9 "$program_pid"
wait "$program_pid" 2>/dev/null || true
run_program
offer=$(program_window DIALOG 30) || fail "the next start did not offer the sheet"
close_window "$offer" Return
FORM1=$(program_window NORMAL 30) || fail "the main window did not show after the offer"
exported "$FORM1"
text_export | grep -q '^ＣＰＵ *￥1000 *$' || fail "the sheet did not come back: $(text_export)"

step "after Exit nothing is left, and the next start offers nothing"
exit_program
[ -z "$(recovery_files)" ] || fail "a normal end left $(recovery_files)"
run_program
# The offer comes before the main window shows: once it shows, no offer came.
FORM1=$(program_window NORMAL 30) || fail "the main window did not show"
! program_window DIALOG 0 >/dev/null || fail "a sheet was offered after a normal end"
exit_program

# A build kept as its export, renamed and moved: a row whose price passes T2 (its model on the next
# line), a price of one blank, a free row without a model.
saved="$work/我的 旧配置.txt"
python3 - "$saved" <<'PY'
import sys
lines = ["ＣＰＵ" + " " * 10 + "￥12345678901234", " " * 23 + "英特尔 酷睿Ultra 9 285K",
         "显卡" + " " * 12 + "￥ " + " " * 8 + "显卡型号",
         "集线器/交换机" + " " * 3 + "￥0" + " " * 8,
         "数量: 2套", "折扣: 9折", "总价: ￥123"]
open(sys.argv[1], "wb").write("".join(l + "\r\n" for l in lines).encode("gbk"))
PY

step "reopen by the argument: exporting gives the file's bytes"
fresh_folder
run_program "$saved"
FORM1=$(program_window NORMAL 30) || fail "the main window did not show: $(cat "$work/program.log")"
exported "$FORM1"
cmp "$program/电脑配置单.txt" "$saved" || fail "the export differs from the file opened: $(text_export)"
exit_program

step "reopen through the installed launcher, as the desktop entry's %f hands it the file"
launcher_source="$(cd "$(dirname "$0")/../.." && pwd)/packaging/tarnivo.in"
[ -f "$launcher_source" ] || fail "no launcher at $launcher_source"
fresh_folder
sed "s|@TARNIVO_LAUNCHER_TO_PROGRAM@|$program|" "$launcher_source" >"$work/tarnivo-launcher"
chmod +x "$work/tarnivo-launcher"
mkdir -p "$work/home"
# The launcher runs the program from the user's folder, which it makes (and so keeps the export there).
env -u QT_QPA_PLATFORM HOME="$work/home" XDG_DATA_HOME="$work/home/data" LANG=zh_CN.UTF-8 LC_ALL= \
    "$work/tarnivo-launcher" "$saved" >"$work/program.log" 2>&1 &
program_pid=$!
pids+=("$program_pid")
FORM1=$(program_window NORMAL 60) || fail "the main window did not show: $(cat "$work/program.log")"
exported "$FORM1"
cmp "$work/home/data/tarnivo/电脑配置单.txt" "$saved" || fail "the export through the launcher differs from the file opened"
exit_program

step "reopen by a drop from another program onto a price box: exporting gives the file's bytes"
fresh_folder
run_program
FORM1=$(program_window NORMAL 30) || fail "the main window did not show"
"$drag_source" "$saved" >"$work/drag.out" 2>"$work/drag.log" &
pids+=($!)
source_window=$(wait_window '^drag source$' 30) || fail "the drag source did not show: $(cat "$work/drag.log")"
read -r sx sy _ _ <<<"$(inner_geometry "$source_window")"
# The price box of row 2, where the accessibility bus puts it on the screen.
read -r px py <<<"$(atspi where "CPU风扇 价格")"
xdotool mousemove $((sx + 60)) $((sy + 40)) mousedown 1
for step_x in 20 60 120 200; do
    xdotool mousemove $((sx + 60 + step_x)) $((sy + 40 + step_x / 2))
    sleep 0.1
done
xdotool mousemove $((px - 5)) "$py"
sleep 0.2
xdotool mousemove "$px" "$py"
sleep 0.2
xdotool mouseup 1
wait_for 20 grep -q . "$work/drag.out" || fail "the drag did not end"
grep -qx dropped "$work/drag.out" || fail "the drop was refused: $(cat "$work/drag.out")"
exported "$FORM1"
cmp "$program/电脑配置单.txt" "$saved" || fail "the export differs from the file dropped: $(text_export)"
exit_program

echo "PASS"
