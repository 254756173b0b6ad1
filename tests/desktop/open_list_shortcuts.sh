#!/usr/bin/env bash
# The menu shortcuts pressed as real keys while a drop-down list is open: the model list, the
# discount list, and a model list scrolled down to its last entry. Each closes the open list and
# runs its command, as it does from the list itself.
source "$(dirname "$0")/desktop.sh"

start_desktop
start_accessibility

# True while one of the program's open lists is on the screen.
list_open()
{
    program_popup >/dev/null
}

list_closed()
{
    ! list_open
}

# open_list <which>: clicks into the list and opens it with Alt+Down, as a keyboard user does.
open_list()
{
    case $1 in
    "the model list" | "the model list at its last entry") click_control "CPU 品牌型号" ;;
    "the discount list") click_control 折扣 ;;
    esac
    xdotool key --clearmodifiers alt+Down
    wait_for 10 list_open || fail "Alt+Down did not open $1"
    if [ "$1" = "the model list at its last entry" ]; then
        xdotool key End
        none_within 1 list_closed || fail "End closed $1"
    fi
}

# shortcut <list> <keys> <what the command shows: a window title pattern> <expected window type>
shortcut()
{
    local list=$1 keys=$2 title=$3 type=$4 shown
    step "$list open: $keys closes it and runs its command"
    open_list "$list"
    xdotool key --clearmodifiers "$keys"
    shown=$(wait_window "$title" 60 "$FORM1") || fail "$keys with $list open ran nothing"
    wait_for 10 list_closed || fail "$keys left $list open"
    [ "$(window_type "$shown")" = "$type" ] || fail "$keys with $list open showed a $(window_type "$shown") window, not $type"
    close_window "$shown" "${5:-alt+F4}"
}

start_program
shortcut "the model list" ctrl+a '^TarnivoV2\.1$' UTILITY
shortcut "the discount list" ctrl+w '^TarnivoV2\.1$' DIALOG Return
shortcut "the model list at its last entry" ctrl+s '^WEB$' NORMAL
for list in "the model list" "the discount list" "the model list at its last entry"; do
    shortcut "$list" ctrl+t '^Export$' DIALOG Return
done

step "the discount list open: Ctrl+X ends the program"
open_list "the discount list"
xdotool key --clearmodifiers ctrl+x
wait_for 10 program_ended || fail "Ctrl+X with the discount list open did not end the program"
program_exit_ok || fail "the program ended with status $? after Ctrl+X"

echo "PASS"
