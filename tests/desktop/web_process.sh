#!/usr/bin/env bash
# The web window runs in a process of its own. What a page does there (a "print view" that ends the
# browser, an endless loop of message boxes) never reaches the main window or the sheet its user
# typed; the next request opens a fresh web window. A hue chosen in the main window shows in an open
# web window at once. Exit ends the web window too; closing only the main window leaves it open, and
# the program ends when it closes.
# Arguments: <staged program folder> <loopback server> <screen grabber>
source "$(dirname "$0")/desktop.sh"
server=$2
grab=$3
[ -x "$server" ] || fail "no loopback server at $server"
[ -x "$grab" ] || fail "no screen grabber at $grab"

# Wide enough for the two windows side by side (see the hue below).
start_desktop 1700 1024
start_accessibility

"$server" >"$work/server.out" 2>"$work/server.log" &
pids+=($!)
wait_for 20 grep -q '^port ' "$work/server.out" || fail "the loopback server did not start"
base="http://127.0.0.1:$(sed -n 's/^port //p' "$work/server.out")"

# served <path>: the server was asked for the page.
served()
{
    grep -qxF -- "$1" "$work/server.out"
}

# open_web: Ctrl+S in the main window; sets web to the web window.
open_web()
{
    press ctrl+s
    web=$(wait_window '^WEB$' 60) || fail "Ctrl+S did not show the web window"
}

# go_to <path>: types the page's address into the web window's address box and waits for the server.
go_to()
{
    xdotool windowactivate --sync "$web" key --clearmodifiers ctrl+l
    xdotool type --delay 10 -- "$base$1"
    xdotool key Return
    wait_for 30 served "$1" || fail "the web window did not ask for $1"
}

# main_window_responds <when>: the program runs, and its main window answers a key: Ctrl+T writes the
# text export, which holds the price typed at the start.
main_window_responds()
{
    local box
    program_ended && fail "the program ended $1"
    rm -f "$program/电脑配置单.txt"
    press ctrl+t
    box=$(wait_window '^Export$' 15) || fail "the main window did not answer Ctrl+T $1"
    text_export | grep -q '^ＣＰＵ *￥1234' || fail "the sheet lost its price $1: $(text_export)"
    close_window "$box" Return
}

start_program

step "a price typed into the sheet"
click_control "CPU 价格"
xdotool type -- 1234
main_window_responds "before the web window opened"

step "a page's print view (window.open, then document.write) leaves the main window and its sheet"
open_web
first=$(web_process)
[ -n "$first" ] || fail "the web window runs in no process of its own"
go_to /printview
# Clicked until the page is drawn and takes the click: the browser then ends, or opens the view.
for _ in 1 2 3 4 5; do
    sleep 1
    window_gone "$web" && break
    xdotool mousemove --window "$web" 400 400 click 1
done
main_window_responds "after the print view"

step "the next Ctrl+S opens a fresh web window"
if window_gone "$web"; then
    open_web
    [ "$(web_process)" != "$first" ] || fail "the web window came back in the process that ended"
else
    echo "(the browser survived the print view here)"
fi

step "a page's endless message boxes block only the web window"
go_to /alertloop
box=$(wait_window '127\.0\.0\.1:[0-9]+ ' 30) || fail "the page's first message box did not show"
main_window_responds "while the page's message box was up"
# The next box offers to stop the page's boxes; one choice (Alt+N ticks the check box, Enter right
# after it closes the box) ends the loop. A key sent while the box is still taking the focus can go
# astray: then the box after it gets the same choice. The page has 200 boxes; ten tries are plenty,
# and a box that never gets the focus gets no keys. Boxes are found by title alone: the next box may
# come in the X window the last one had.
stop_offered=0
until served /alertloop-ended; do
    ((stop_offered < 10)) || fail "the page's message boxes did not stop; the server was asked for: $(tail -n +2 "$work/server.out" | tr "\n" " ")"
    stop_offered=$((stop_offered + 1))
    box=$(wait_window '127\.0\.0\.1:[0-9]+ ' 30) || { served /alertloop-ended && break; fail "the page's next message box did not show"; }
    xdotool windowactivate --sync "$box" 2>/dev/null || continue
    wait_for 5 test "$(xdotool getwindowfocus 2>/dev/null)" = "$box" || continue
    xdotool key --clearmodifiers alt+n
    xdotool windowactivate --sync "$box" key --clearmodifiers Return 2>/dev/null || continue
    wait_for 5 served /alertloop-ended && break
done
[ -z "$(xdotool search --onlyvisible --name '127\.0\.0\.1:[0-9]+ ' 2>/dev/null)" ] ||
    fail "a message box is still shown after the loop ended"
close_window "$web"
program_ended && fail "the program ended with the web window"

step "a hue chosen in the main window shows in the open web window at once"
open_web
go_to /a
# Side by side, so that what is grabbed of the web window is the web window's alone.
xdotool windowmove --sync "$FORM1" 0 0
xdotool windowmove --sync "$web" 860 0
# grab_buttons <file>: the web window's row of site buttons (above the address box, whose caret
# blinks, and the page, which may still change).
grab_buttons()
{
    local x y w h
    read -r x y w h <<<"$(inner_geometry "$web")"
    "$grab" "$1" "$x" "$y" "$w" 36
}
# The window drawn and at rest: two grabs a second apart agree.
settled()
{
    grab_buttons "$work/before.png" && sleep 1 && grab_buttons "$work/again.png" && cmp -s "$work/before.png" "$work/again.png"
}
wait_for 20 settled || fail "the web window did not come to rest"
press alt+c
xdotool key Down Down Down Down Down Return
changed()
{
    grab_buttons "$work/after.png" && ! cmp -s "$work/before.png" "$work/after.png"
}
wait_for 10 changed || fail "the open web window kept its old hue"

step "asked for again, the open web window comes to the front: still one"
process=$(web_process)
press ctrl+s
wait_for 10 test "$(xdotool getactivewindow 2>/dev/null)" = "$web" ||
    fail "Ctrl+S did not bring the web window to the front (active: $(xdotool getactivewindow getwindowname 2>&1))"
[ "$(xdotool search --onlyvisible --name '^WEB$' | wc -l)" = 1 ] || fail "a second web window opened"
[ "$(web_process)" = "$process" ] || fail "a second web window process started"

step "Exit ends the web window with the program"
process=$(web_process)
[ -n "$process" ] || fail "no web window process"
# The main window in front, so that the click reaches its button, not the web window over it.
xdotool windowactivate --sync "$FORM1"
click_control 退出程序
wait_for 20 program_ended || fail "Exit did not end the program"
wait_for 20 window_gone "$web" || fail "the web window stayed after Exit"
wait_for 20 test ! -e "/proc/$process" || fail "the web window's process stayed after Exit"

step "closed and asked for again at once, the web window opens each time"
# The request comes while the closed window's process is still ending; it must not be lost there.
start_program
# (The window shown then may have the closed one's X id: a new process can be given the resource ids
# of one that has gone. The closed window was seen unmapped, so any shown window is the new one.)
for round in 1 2 3 4 5; do
    open_web
    close_window "$web"
    press ctrl+s
    web=$(wait_window '^WEB$' 60) || fail "Ctrl+S right after closing did not show the web window (round $round)"
    close_window "$web"
done
program_ended && fail "the program ended with the web window"
xdotool windowactivate --sync "$FORM1"
click_control 退出程序
wait_for 20 program_ended || fail "Exit did not end the program"

step "closing only the main window leaves the web window open; the program ends with it"
start_program
open_web
close_window "$FORM1"
# Had it ended with its main window, it would have within these seconds.
wait_for 5 program_ended && fail "the program ended while its web window was open"
window_gone "$web" && fail "the web window closed with the main window"
close_window "$web"
wait_for 20 program_ended || fail "the program did not end when its last window closed"

echo "PASS"
