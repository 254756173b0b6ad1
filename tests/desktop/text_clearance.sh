#!/usr/bin/env bash
# Text and caret inside the focus ring at one scale (QT_SCALE_FACTOR), read from the screen's pixels:
# the model list of 机箱+电源 with the catalogue's longest model name, and its price box with a long
# number, each scrolled to its end (End) and to its start (Home). At the sides the text and the caret
# keep at least 2 pixels of fill clear of the ring, and the list's text stops 2 pixels before its
# drop-down button. Above and below they are never drawn over the ring (the sheet's boxes are 18 and
# 20 pixels high at scale 1: the ring, the border and the font's whole letters leave one pixel there).
# Arguments: <staged program folder> <screenshot_screen> <pixel_measure> <scale>

here=$(cd "$(dirname "$0")" && pwd)
source "$here/desktop.sh"
screenshot=$2
measure=$3
scale=$4
[ -x "$screenshot" ] && [ -x "$measure" ] || fail "usage: $0 <dist> <screenshot_screen> <pixel_measure> <scale>"

atspi=(/usr/bin/python3 "$here/screen_reader.py")

# Room for the whole main window at scale 2.
start_desktop 2000 1500
start_accessibility
open_other_window

focus()
{
    local status=0
    "${atspi[@]}" focus "$1" || status=$?
    [ "$status" -eq 0 ] || [ "$status" -eq 3 ] || fail "$1 did not take the focus"
}

# The screen's pixels for one unit of AT-SPI's boxes: Qt 6.4 gives them unscaled, later ones may not.
pixels_per_unit()
{
    local aw w
    read -r _ _ aw _ <<<"$("${atspi[@]}" box TarnivoV2.1)"
    read -r _ _ w _ <<<"$(inner_geometry "$FORM1")"
    echo "$w / $aw" | bc -l
}

# place <name>: "x y width height" on the screen of that control, two pixels wider all round.
place()
{
    local x y w h
    read -r x y w h <<<"$("${atspi[@]}" box "$1")"
    printf '%.0f %.0f %.0f %.0f\n' "$(echo "$x * $unit - 2" | bc -l)" "$(echo "$y * $unit - 2" | bc -l)" \
        "$(echo "$w * $unit + 4" | bc -l)" "$(echo "$h * $unit + 4" | bc -l)"
}

# series <prefix> <place...>: grabs the place every 0.2 s, at least 8 times and until the caret has
# blinked (two different pictures among them); prints the files, a picture without the caret first.
series()
{
    local prefix=$1 i f files=()
    shift
    for ((i = 0; i < 30; i++)); do
        "$screenshot" "$prefix-$i.png" "$@" || fail "could not grab the screen"
        files+=("$prefix-$i.png")
        if [ "$i" -ge 7 ]; then
            for f in "${files[@]}"; do
                cmp -s "$f" "$prefix-0.png" || { printf '%s\n' "$prefix-0.png" "$f" "${files[@]}"; return 0; }
            done
        fi
        sleep 0.2
    done
    fail "the caret did not blink in 6 s ($prefix)"
}

# clear_of_ring <what> <list|box> <empty unfocused> <empty focused> <empty focused> <text files...>
clear_of_ring()
{
    local what=$1 kind=$2 found
    shift 2
    found=$("$measure" clearance 2 0 "$kind" "$@") || fail "$what at scale $scale: the text is not clear of the ring ($found)"
    echo "   $what: $found"
}

# check <name> <list|box> <another control's name> <how to fill it>
check()
{
    local name=$1 kind=$2 other=$3 fill=$4 where unfocused focused text
    focus "$other"
    read -r -a where <<<"$(place "$name")"
    unfocused=$work/$kind-unfocused.png
    "$screenshot" "$unfocused" "${where[@]}" || fail "could not grab the screen"
    focus "$name"
    mapfile -t focused < <(series "$work/$kind-empty" "${where[@]}")
    $fill
    for key in End Home; do
        xdotool key --clearmodifiers "$key"
        mapfile -t text < <(series "$work/$kind-$key" "${where[@]}")
        clear_of_ring "$name at $key" "$kind" "$unfocused" "${focused[0]}" "${focused[1]}" "${text[@]}"
    done
}

popup_gone()
{
    ! program_popup >/dev/null
}

# The longest model name of the catalogue: 机箱+电源6, the seventh entry of the list.
pick_longest_model()
{
    xdotool key --clearmodifiers alt+Down
    wait_for 10 program_popup >/dev/null || fail "Alt+Down did not open the list of 机箱+电源"
    xdotool key --clearmodifiers Home Down Down Down Down Down Down Return
    wait_for 10 popup_gone || fail "Return did not close the list of 机箱+电源"
}

type_long_price()
{
    xdotool type --delay 20 -- 123456789012345678
}

step "scale $scale"
QT_SCALE_FACTOR=$scale start_program
xdotool mousemove 0 0
wait_for 20 bash -c "'${atspi[0]}' '${atspi[1]}' focused >/dev/null 2>&1" || fail "no control of the program has the focus"
unit=$(pixels_per_unit)
check "机箱+电源 品牌型号" list "机箱+电源 价格" pick_longest_model
check "机箱+电源 价格" box "机箱+电源 品牌型号" type_long_price

echo "PASS"
