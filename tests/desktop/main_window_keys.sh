#!/usr/bin/env bash
# The menu shortcuts of the main window, pressed as real keys with the focus in each kind of control:
# each runs its command, and none is taken by the control for its own use (Ctrl+A selecting). Ctrl+X
# cuts where a box has text selected, and ends the program everywhere else.
source "$(dirname "$0")/desktop.sh"

start_desktop
start_accessibility

# text_export_from <focus> <check>: Ctrl+T writes the text export, <check> passes on it, and its
# confirmation is answered.
text_export_from()
{
    local box
    press ctrl+t
    box=$(wait_window '^Export$' 15) || fail "Ctrl+T in $1 did not run the text export"
    "$2" || fail "after Ctrl+T in $1 the export reads: $(text_export)"
    close_window "$box" Return
}

# The shortcuts in turn, from the focus the caller has set; <check> is run on the text export.
shortcuts_from()
{
    local focus=$1 check=$2 box about web

    step "$focus: Ctrl+T writes the text export"
    text_export_from "$focus" "$check"

    step "$focus: Ctrl+W runs the Word export (no office here: its message)"
    press ctrl+w
    box=$(wait_window '^TarnivoV2\.1$' 15 "$FORM1") || fail "Ctrl+W in $focus did not run the Word export"
    [ "$(window_type "$box")" = DIALOG ] || fail "Ctrl+W in $focus showed a window that is no message box"
    close_window "$box" Return

    step "$focus: Ctrl+A shows the About box"
    press ctrl+a
    about=$(wait_window '^TarnivoV2\.1$' 15 "$FORM1") || fail "Ctrl+A in $focus did not show the About box"
    [ "$(window_type "$about")" = UTILITY ] || fail "Ctrl+A in $focus showed a window that is not the About box"
    close_window "$about"

    step "$focus: Ctrl+S shows the web window"
    press ctrl+s
    web=$(wait_window '^WEB$' 60) || fail "Ctrl+S in $focus did not show the web window"
    close_window "$web"

    step "$focus: the text is as it was after all of them"
    text_export_from "$focus" "$check"
}

# exit_from <focus>: Ctrl+X where nothing is selected ends the program.
exit_from()
{
    step "$1: Ctrl+X with nothing selected ends the program"
    press ctrl+x
    wait_for 10 program_ended || fail "Ctrl+X in $1 did not end the program"
    program_exit_ok || fail "the program ended with status $? after Ctrl+X"
}

# cut_from <focus> <check after the cut> <check after the paste>: the text of the box that has the
# focus is selected; Ctrl+X cuts it and the program goes on (its text export shows the box
# without it), and Ctrl+V in the price box of row 2 puts it there. That box keeps the focus, with
# nothing selected.
cut_from()
{
    step "$1: Ctrl+X with the text selected cuts it, and the program goes on"
    activate "$FORM1"
    xdotool key End shift+Home
    press ctrl+x
    text_export_from "$1" "$2"
    step "$1: what was cut is on the clipboard: Ctrl+V puts it into another box"
    click_control "CPU风扇 价格"
    press ctrl+v
    text_export_from "$1" "$3"
}

start_exports()
{
    text_export | grep -q '^数量: *1套$' && text_export | grep -q '^折扣: *10折$'
}
cpu_priced()
{
    text_export | grep -q '^ＣＰＵ *￥1000' && text_export | grep -q '^折扣: *10折$'
}
discount_nine()
{
    text_export | grep -q '^折扣: *9折$'
}

cpu_unnamed()
{
    text_export | grep -q '^ＣＰＵ *￥1000 *$'
}
discount_cut()
{
    text_export | grep -q '^折扣: *折$'
}
price_cut()
{
    ! text_export | grep -q '^ＣＰＵ' && text_export | grep -q '^数量: *1套$'
}
pasted()
{
    text_export | grep -q "^ＣＰＵ风扇 *￥$1 *\$"
}
pasted_model()
{
    pasted P4-2.4G
}
pasted_nine()
{
    pasted 9
}
pasted_price()
{
    pasted 1000
}

# Right after start the focus is in the first model list. Then a model typed into it, for a
# priced CPU, is selected and cut.
start_program
shortcuts_from "the first model list" start_exports
click_control "CPU 价格"
xdotool type -- 1000
click_control "CPU 品牌型号"
xdotool type -- P4-2.4G
cut_from "the first model list" cpu_unnamed pasted_model
exit_from "the price box of row 2"

# The discount list, its text selected as a user selects it before typing over it.
start_program
click_control 折扣
xdotool key End shift+Home
xdotool type -- 9
xdotool key End shift+Home
shortcuts_from "the discount list" discount_nine
cut_from "the discount list" discount_cut pasted_nine
exit_from "the price box of row 2"

# A price box with a price in it, selected.
start_program
click_control "CPU 价格"
xdotool type -- 1000
xdotool key End shift+Home
shortcuts_from "the CPU price box" cpu_priced
cut_from "the CPU price box" price_cut pasted_price
exit_from "the price box of row 2"

# A price box with a price in it and nothing selected.
start_program
click_control "CPU 价格"
xdotool type -- 1000
exit_from "the CPU price box"

# A button, pressed with the mouse (计算, which leaves the focus on it).
start_program
click_control 计算
shortcuts_from "the button 计算" start_exports
exit_from "the button 计算"

echo "PASS"
