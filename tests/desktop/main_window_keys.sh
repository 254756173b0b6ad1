#!/usr/bin/env bash
# The menu shortcuts of the main window, pressed as real keys with the focus in each kind of control:
# each runs its command, and none is taken by the control for its own use (Ctrl+A selecting, Ctrl+X
# cutting the text). Ctrl+X ends the program.
source "$(dirname "$0")/desktop.sh"

start_desktop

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

    step "$focus: Ctrl+X ends the program"
    press ctrl+x
    wait_for 10 program_ended || fail "Ctrl+X in $focus did not end the program"
    wait "$program_pid" || fail "the program ended with status $? after Ctrl+X"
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

# Right after start the focus is in the first model list.
start_program
shortcuts_from "the first model list" start_exports

# The discount list, its text selected as a user selects it before typing over it.
start_program
click_form1 $((120 + 1200 + 300)) $((5520 + 840 + 150))
xdotool key End shift+Home
xdotool type -- 9
xdotool key End shift+Home
shortcuts_from "the discount list" discount_nine

# A price box with a price in it, selected.
start_program
click_form1 $((120 + 4080 + 300)) $((120 + 480 + 135))
xdotool type -- 1000
xdotool key End shift+Home
shortcuts_from "the CPU price box" cpu_priced

# A button, pressed with the mouse (计算, which leaves the focus on it).
start_program
click_form1 $((8160 + 600)) $((5640 + 420))
shortcuts_from "the button 计算" start_exports

echo "PASS"
