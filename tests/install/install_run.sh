#!/usr/bin/env bash
# Installs the build tree into a scratch prefix and starts the installed launcher as a user would:
# the first start lays out the user's program folder and shows the main window with the catalogue;
# a second start keeps the user's sys.ini and exports; a newer installation is copied in; several
# users' folders, two starts at once, and a folder that cannot be made.
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"

step "install into a scratch prefix"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }
launcher=$prefix/bin/tarnivo
installed=$(program_folder_in "$prefix")
[ -x "$launcher" ] || fail "no launcher in $prefix/bin"
cmp -s "$installed/sys.ini" "$source_dir/data/sys.ini" || fail "the installed sys.ini is not the shipped catalogue"
[ "$(find "$installed/Skins" -name '*.skn' | wc -l)" = "$(find "$source_dir/data/Skins" -name '*.skn' | wc -l)" ] ||
    fail "skins missing in $installed/Skins"
modules=()
for module in tarnivo_webengine.so libtarnivo_office.so; do
    if [ -f "$build/dist/$module" ]; then
        [ -f "$installed/$module" ] || fail "module $module not installed"
        modules+=("$module")
    fi
done

step "first start: the user's program folder is laid out and the main window shows the catalogue"
home=$work/home
mkdir -p "$home"
user=$work/data/tarnivo
# The price lookup starts the web window's process, which loads the browser module from the user's
# folder; the main window's process never loads it.
run_probe "$launcher" "$work/first" HOME="$home" XDG_DATA_HOME="$work/data" TARNIVO_PROBE_TRIGGER=cx
check_main_window "$work/first" "$user" "$source_dir/data/sys.ini"
if [ -f "$build/dist/tarnivo_webengine.so" ]; then
    [ -f "$work/first.web" ] || fail "the price lookup showed no web window"
    grep -qx "module=$(readlink -f "$user")/tarnivo_webengine.so" "$work/first.web" ||
        fail "the browser module was not loaded from $user: $(grep '^module=' "$work/first.web")"
    ! grep -q "^module=.*/tarnivo_webengine.so$" "$work/first" ||
        fail "the main window's process loaded the browser module"
fi
[ -f "$user/tarnivo" ] && [ ! -L "$user/tarnivo" ] && [ -x "$user/tarnivo" ] || fail "no executable of its own in $user"
for module in "${modules[@]}"; do
    cmp -s "$installed/$module" "$user/$module" || fail "module $module not copied into $user"
done
diff -r "$installed/Skins" "$user/Skins" >&2 || fail "Skins/ not copied into $user"
cmp -s "$user/sys.ini" "$source_dir/data/sys.ini" || fail "the user's sys.ini is not the shipped catalogue"
[ -w "$user/sys.ini" ] || fail "the user's sys.ini is not writable"
[ ! -e "$home/.local/share/tarnivo" ] || fail "XDG_DATA_HOME was not respected"

step "second start: the user's sys.ini and exports stay"
perl -pi -e 's/^CPU0=[^\r\n]*/CPU0=Tarnivo Test CPU/' "$user/sys.ini"
cp "$user/sys.ini" "$work/sys.ini.user"
echo "an export" >"$user/电脑配置单.txt"
run_probe "$launcher" "$work/second" HOME="$home" XDG_DATA_HOME="$work/data"
check_main_window "$work/second" "$user" "$work/sys.ini.user"
[ "$(report_value "$work/second" Combo2.0)" = "Tarnivo Test CPU" ] || fail "the program did not read the user's sys.ini"
cmp -s "$user/sys.ini" "$work/sys.ini.user" || fail "the user's sys.ini was replaced"

step "a newer installation is copied in, all but sys.ini"
cp "$installed/Skins/metallic.skn" "$installed/Skins/Added.skn"
touch -d '+1 hour' "$installed/tarnivo"
printf '[Message to Display]\r\nCPU0=Shipped Later\r\n' >"$installed/sys.ini"
run_probe "$launcher" "$work/upgraded" HOME="$home" XDG_DATA_HOME="$work/data"
[ -f "$user/Skins/Added.skn" ] || fail "a newly installed skin was not copied"
[ "$(stat -c %Y "$user/tarnivo")" = "$(stat -c %Y "$installed/tarnivo")" ] || fail "the newer executable was not copied"
cmp -s "$user/sys.ini" "$work/sys.ini.user" || fail "an upgrade replaced the user's sys.ini"
[ -f "$user/电脑配置单.txt" ] || fail "an upgrade removed the user's export"
[ "$(report_value "$work/upgraded" Combo2.0)" = "Tarnivo Test CPU" ] || fail "after an upgrade the program did not read the user's sys.ini"
cp "$source_dir/data/sys.ini" "$installed/sys.ini"

step "a file the newer installation no longer ships goes, the user's own files stay"
cp "$installed/Skins/metallic.skn" "$user/Skins/Mine.skn"
rm "$installed/Skins/Added.skn"
run_probe "$launcher" "$work/dropped" HOME="$home" XDG_DATA_HOME="$work/data"
[ ! -e "$user/Skins/Added.skn" ] || fail "a skin the installation no longer ships stayed"
[ -f "$user/Skins/Mine.skn" ] || fail "the user's own skin was removed"
cmp -s "$user/sys.ini" "$work/sys.ini.user" || fail "the user's sys.ini changed"

step "a deleted sys.ini comes back from the shipped one"
rm "$user/sys.ini"
run_probe "$launcher" "$work/restored" HOME="$home" XDG_DATA_HOME="$work/data"
check_main_window "$work/restored" "$user" "$source_dir/data/sys.ini"

step "without XDG_DATA_HOME (or with a relative one) the folder is ~/.local/share/tarnivo"
run_probe "$launcher" "$work/default" HOME="$home" XDG_DATA_HOME=relative/data
check_main_window "$work/default" "$home/.local/share/tarnivo" "$source_dir/data/sys.ini"

step "two first starts at the same moment"
run_probe "$launcher" "$work/together1" HOME="$home" XDG_DATA_HOME="$work/data2" &
first=$!
run_probe "$launcher" "$work/together2" HOME="$home" XDG_DATA_HOME="$work/data2" &
second=$!
wait "$first" || fail "the first of two simultaneous starts"
wait "$second" || fail "the second of two simultaneous starts"
check_main_window "$work/together1" "$work/data2/tarnivo" "$source_dir/data/sys.ini"
check_main_window "$work/together2" "$work/data2/tarnivo" "$source_dir/data/sys.ini"

step "a user folder that cannot be made: the installed program runs as it is"
touch "$work/not-a-folder"
run_probe "$launcher" "$work/fallback" HOME="$home" XDG_DATA_HOME="$work/not-a-folder/data"
check_main_window "$work/fallback" "$installed" "$source_dir/data/sys.ini"
grep -q "cannot set up" "$work/fallback.log" || fail "the launcher did not say why it ran the installed program"

step "a read-only program folder: the text export says why it failed; skin, hue and first run do not crash"
# The installed folder, as a user who cannot write there: root runs the program as nobody, anyone
# else makes the folder read-only for themselves.
as_user=()
chmod 0755 "$work"
mkdir -p "$work/ro-home" "$work/ro-runtime"
cp "$probe" "$work/probe.so"
if [ "$(id -u)" = 0 ]; then
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    chown 65534:65534 "$work/ro-home" "$work/ro-runtime"
else
    chmod -R a-w "$installed"
fi
chmod 0700 "$work/ro-runtime"
bare=$work/bare
mkdir -p "$bare"
cp "$installed/tarnivo" "$bare/"
chmod 0555 "$bare"
readonly_run()
{
    local program=$1 report=$2 status=0
    shift 2
    "${as_user[@]}" env -u XDG_DATA_HOME -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen HOME="$work/ro-home" \
        XDG_RUNTIME_DIR="$work/ro-runtime" TARNIVO_PROBE_REPORT="$report" LD_PRELOAD="$work/probe.so" "$@" \
        timeout 60 "$program" >"$work/ro.log" 2>&1 || status=$?
    [ "$status" = 0 ] || { cat "$work/ro.log" "$report" >&2; fail "$program in a read-only folder ended with status $status"; }
}
readonly_run "$installed/tarnivo" "$work/ro-home/commands" TARNIVO_PROBE_TRIGGER=txt,metallic,c3
[ "$(report_value "$work/ro-home/commands" title)" = "TarnivoV2.1" ] || fail "no main window in a read-only folder"
grep -A1 '^triggered=txt$' "$work/ro-home/commands" | grep -q '^message=' ||
    fail "the text export into a read-only folder showed no message"
[ ! -e "$installed/电脑配置单.txt" ] || fail "an export appeared in the read-only folder"
cmp -s "$installed/sys.ini" "$source_dir/data/sys.ini" || fail "the read-only sys.ini changed"
readonly_run "$bare/tarnivo" "$work/ro-home/first-run" TARNIVO_PROBE_ANSWER_FIRST=1
grep -q '^message=' "$work/ro-home/first-run" || fail "no first-run prompt without sys.ini"
[ "$(report_value "$work/ro-home/first-run" title)" = "TarnivoV2.1" ] || fail "no main window after the first-run prompt"
[ ! -e "$bare/sys.ini" ] || fail "sys.ini appeared in a read-only folder"
chmod -R u+w "$work"

step "on an X display the window titled TarnivoV2.1 appears, with the desktop entry's window class"
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
cleanup_pids+=($!)
exec 3>&-
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
display=:$(head -n 1 "$work/display")
env -u XDG_DATA_HOME -u WAYLAND_DISPLAY DISPLAY="$display" QT_QPA_PLATFORM=xcb HOME="$home" XDG_DATA_HOME="$work/data" \
    "$launcher" >"$work/x11.log" 2>&1 &
cleanup_pids+=($!)
window=$(DISPLAY="$display" timeout 30 xdotool search --sync --onlyvisible --name '^TarnivoV2\.1$' | head -n 1) ||
    { cat "$work/x11.log" >&2; fail "no window titled TarnivoV2.1 on $display"; }
wm_class=$(DISPLAY="$display" xprop -id "$window" WM_CLASS)
startup_class=$(sed -n 's/^StartupWMClass=//p' "$prefix"/share/applications/*.desktop)
[[ $wm_class == *\""$startup_class"\"* ]] || fail "window class $wm_class, the desktop entry says $startup_class"

echo "PASS"
