#!/usr/bin/env bash
# Where the windows open under a window manager, frames included: the main window centred on the
# screen, the About box centred over the main window.
source "$(dirname "$0")/desktop.sh"

start_desktop 1280 1024
# Another program's window first: openbox centres a lone first window by itself.
open_other_window

step "the main window opens centred on the screen"
start_program
# shellcheck disable=SC2046
centred "the main window" $(outer_geometry "$FORM1") $(work_area)

step "the About box opens centred over the main window"
click_form1 $((9480 + 847)) $((6720 + 187))
about=$(wait_window '^TarnivoV2\.1$' 15 "$FORM1") || fail "关于本软件 did not show the About box"
# shellcheck disable=SC2046
centred "the About box" $(outer_geometry "$about") $(outer_geometry "$FORM1")

echo "PASS"
