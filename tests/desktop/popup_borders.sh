#!/usr/bin/env bash
# The border round every open popup at one scale (QT_SCALE_FACTOR), read from the screen's pixels:
# two menus, the model list of 机箱+电源 and the two drop-down lists of the Open Skin dialog, open
# in the shipped skin. Each border is as wide on all four sides, starts at the popup's outermost
# pixels (no strip of the popup's fill outside it) and runs along every side.
# Arguments: <staged program folder> <screenshot_screen> <pixel_measure> <scale>

here=$(cd "$(dirname "$0")" && pwd)
source "$here/desktop.sh"
screenshot=$2
measure=$3
scale=$4
[ -x "$screenshot" ] && [ -x "$measure" ] || fail "usage: $0 <dist> <screenshot_screen> <pixel_measure> <scale>"

atspi=(/usr/bin/python3 "$here/screen_reader.py")

# The staged sys.ini shows this skin at hue 0, so its border colour is on the screen as written.
skin_file=$dist/Skins/metallic.skn
grep -qix 'skin=Skins\\metallic.skn' <(tr -d '\r' <"$dist/sys.ini") || fail "the staged sys.ini does not show metallic"
grep -qx 'color=0' <(tr -d '\r' <"$dist/sys.ini") || fail "the staged sys.ini does not keep hue 0"
border=$(sed -n '/^\[menu\]/,/^\[/s/^border *= *\(#[0-9a-fA-F]\{6\}\).*/\1/p' "$skin_file")
[ -n "$border" ] || fail "no [menu] border in $skin_file"

# Room for the whole main window at scale 2.
start_desktop 2000 1500
start_accessibility
open_other_window

# grab <file>: the open popup's pixels, once two grabs in a row agree (it has painted).
grab()
{
    local id x y w h
    id=$(program_popup) || return 1
    read -r x y w h <<<"$(inner_geometry "$id")"
    "$screenshot" "$1.a.png" "$x" "$y" "$w" "$h" || return 1
    "$screenshot" "$1" "$x" "$y" "$w" "$h" || return 1
    cmp -s "$1" "$1.a.png"
}

# check <what>: the open popup's border is whole.
check()
{
    local what=$1 file="$work/popup.png" found
    wait_for 10 grab "$file" || fail "$what did not open at scale $scale"
    found=$("$measure" border "$file" "$border") ||
        fail "$what at scale $scale: the $border border is not whole (outermost runs of it: $found)"
    echo "   $what: $found"
}

popup_gone()
{
    ! program_popup >/dev/null
}

# open_list <name>: gives that list the focus and opens it, as a keyboard user does.
open_list()
{
    local status=0
    "${atspi[@]}" focus "$1" || status=$?
    [ "$status" -eq 0 ] || [ "$status" -eq 3 ] || fail "the list $1 did not take the focus"
    xdotool key --clearmodifiers alt+Down
}

step "scale $scale"
cd "$work"
QT_SCALE_FACTOR=$scale start_program
# The pointer away from the program: no tooltip shows over it.
xdotool mousemove 0 0
wait_for 20 bash -c "'${atspi[0]}' '${atspi[1]}' focused >/dev/null 2>&1" || fail "no control of the program has the focus"

for menu in "alt+d 操作" "alt+s 更换皮肤"; do
    press "${menu%% *}"
    check "the menu ${menu#* }"
    xdotool key --clearmodifiers Escape Escape
    wait_for 10 popup_gone || fail "Escape did not close the menu ${menu#* }"
done

open_list "机箱+电源 品牌型号"
check "the open list of 机箱+电源"
xdotool key --clearmodifiers Escape
wait_for 10 popup_gone || fail "Escape did not close the list of 机箱+电源"

# 其它皮肤, the last item of 更换皮肤, opens the Open Skin dialog.
press alt+s
wait_for 10 program_popup >/dev/null || fail "Alt+S did not open 更换皮肤"
xdotool key --clearmodifiers Up Return
dialog=$(wait_window '^Open Skin$' 30 "$FORM1") || fail "其它皮肤 did not open the Open Skin dialog"
# Its lists are named by what they show: the folder it opens in, and its one filter.
for list in "$work" "Skin files (*.skn)"; do
    open_list "$list"
    check "the Open Skin dialog's list $list"
    xdotool key --clearmodifiers Escape
    wait_for 10 popup_gone || fail "Escape did not close the list $list"
done
close_window "$dialog" Escape

echo "PASS"
