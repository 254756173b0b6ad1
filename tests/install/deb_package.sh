#!/usr/bin/env bash
# Builds the Debian package with CPack in a scratch folder and checks it: control fields and
# dependencies (none on any part of the office), no maintainer scripts, contents and ownership, the
# licence, binaries hardened as Debian 12 hardens its own, a second build the same byte for byte with
# every time the last commit's, lintian with no tag at warning level or above but
# initial-upload-closes-no-bugs, and the unpacked package starting with the catalogue.
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"

step "cpack -G DEB"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack"; }
debs=("$work"/out/tarnivo_*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "expected one tarnivo_*.deb, found: ${debs[*]}"
deb=${debs[0]}
basename "$deb"

step "dpkg-deb --info"
dpkg-deb --info "$deb" | tee "$work/info"
control()
{
    dpkg-deb --field "$deb" "$1"
}
[ "$(control Package)" = tarnivo ] || fail "Package: $(control Package)"
[[ $(control Version) == "$version"-* ]] || fail "Version $(control Version) is not the project's $version"
[ "$(control Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(control Architecture)"
[ -n "$(control Maintainer)" ] && [ -n "$(control Section)" ] && [ -n "$(control Description)" ] ||
    fail "Maintainer, Section or Description missing"
depends=$(control Depends)
# A library's package is named by the package that holds it here: Debian 13 renamed some of them
# for its 64-bit time_t change (libqt6core6t64, libuno-cppu3t64), Debian 12 did not.
package_of() {
    dpkg -S "*/$1" 2>/dev/null | sed -n 's/^\([^:]*\):.*/\1/p' | head -n 1
}
required=(fonts-wqy-zenhei libc6)
qt_libraries=(libQt6Core.so.6 libQt6Gui.so.6 libQt6Widgets.so.6)
[ -f "$build/dist/tarnivo_webengine.so" ] && qt_libraries+=(libQt6WebEngineWidgets.so.6)
for library in "${qt_libraries[@]}"; do
    package=$(package_of "$library")
    [ -n "$package" ] || fail "no installed package holds $library"
    required+=("$package")
done
for package in "${required[@]}"; do
    [[ ", $depends," == *", $package"[\ ,]* ]] || fail "Depends lacks $package: $depends"
done
recommends=$(control Recommends)
for package in libreoffice-writer qt6-translations-l10n qt6-wayland; do
    [[ $depends != *$package* ]] || fail "$package must not be a hard dependency"
    [[ ", $recommends," == *", $package,"* ]] || fail "Recommends lacks $package: $recommends"
done
# The office module is loaded only for a Word export: the office's libraries are recommended, never
# required, so that the program installs without any part of the office.
office_packages='libreoffice|uno|(^|[ ,])ure([ ,(]|$)'
if grep -Eq "$office_packages" <<<"$depends"; then
    fail "Depends names a part of the office: $depends"
fi
if [ -f "$build/dist/libtarnivo_office.so" ]; then
    uno=$(package_of libuno_cppu.so.3)
    [ -n "$uno" ] || fail "no installed package holds libuno_cppu.so.3"
    [[ ", $recommends," == *", $uno "* ]] || fail "Recommends lacks the office module's libraries ($uno): $recommends"
fi
# The program's modules are private, loaded by path: nothing for ldconfig, no maintainer scripts.
scripts=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -E '(pre|post)(inst|rm)$' || true)
[ -z "$scripts" ] || fail "the package has maintainer scripts: $scripts"

step "dpkg-deb --contents"
dpkg-deb --contents "$deb" | tee "$work/contents"
for path in ./usr/bin/tarnivo ./usr/lib/tarnivo/tarnivo ./usr/lib/tarnivo/sys.ini ./usr/lib/tarnivo/Skins/metallic.skn \
    ./usr/share/applications/net.tarnivo.Tarnivo.desktop ./usr/share/metainfo/net.tarnivo.Tarnivo.metainfo.xml \
    ./usr/share/icons/hicolor/scalable/apps/tarnivo.svg ./usr/share/icons/hicolor/48x48/apps/tarnivo.png \
    ./usr/share/doc/tarnivo/copyright ./usr/share/doc/tarnivo/changelog.Debian.gz ./usr/share/man/man1/tarnivo.1.gz; do
    grep -q " $path\$" "$work/contents" || fail "the package lacks $path"
done
for module in tarnivo_webengine.so libtarnivo_office.so; do
    if [ -f "$build/dist/$module" ]; then
        grep -q " ./usr/lib/tarnivo/$module\$" "$work/contents" || fail "the package lacks the module $module"
    fi
done
if awk '{ print $2 }' "$work/contents" | grep -v '^root/root$'; then
    fail "files not owned by root"
fi

dpkg-deb -x "$deb" "$work/root"

step "the licence"
# debian/copyright gives the whole source the MIT licence of LICENSE, word for word, and the same
# copyright holder; the metainfo keeps its own.
copyright=$work/root/usr/share/doc/tarnivo/copyright
# The fields of the paragraph of the copyright file whose first line is $1, continuation lines as
# they are.
paragraph()
{
    awk -v first="$1" 'start && $0 == first { inside = 1 } /^$/ { inside = 0 } inside { print } { start = /^$/ }
        BEGIN { start = 1 }' "$copyright"
}
all=$(paragraph 'Files: *')
grep -qx 'License: MIT' <<<"$all" || fail "debian/copyright does not give Files: * the MIT licence"
holder=$(sed -n 's/^Copyright (c) //p' "$source_dir/LICENSE")
[ -n "$holder" ] || fail "LICENSE names no copyright holder"
grep -qx "Copyright: $holder" <<<"$all" || fail "debian/copyright's Files: * is not \"$holder\""
grep -qx 'License: CC0-1.0' <<<"$(paragraph 'Files: packaging/net.tarnivo.Tarnivo.metainfo.xml')" ||
    fail "debian/copyright lost the metainfo's CC0-1.0"
diff <(sed -n '/^Permission is hereby granted/,$p' "$source_dir/LICENSE") \
    <(paragraph 'License: MIT' | sed -e 1d -e 's/^ //' -e 's/^\.$//') >&2 ||
    fail "the MIT text in debian/copyright differs from LICENSE"

step "hardened binaries"
# Each ELF file of the package, as hardening-check sees it: a position independent executable, a
# stack protector, read-only relocations bound at start. Two of its checks cannot pass on Debian 12
# whatever the flags, so they are checked otherwise:
# - control-flow protection: hardening-check wants the ELF note that marks every object linked in
#   as built for it, and Debian 12's crt1.o and crti.o carry none, so no program linked here has the
#   note (/usr/bin/ls has none either). The code itself is checked: its functions begin with the
#   end-branch marker, endbr64.
# - the checked string and memory functions leave no trace in a binary whose calls have no size
#   known at compile time (see the lintian override), so their flag is checked where the binaries
#   were built, with the other compile flags.
# Stack clash protection is found by hardening-check only in a function with a frame of varying
# size; the program's largest fixed frame (the in-place write of sys.ini) shows its probe loop.
elf_files=()
while IFS= read -r -d '' file; do
    [ "$(head -c 4 "$file" | od -An -tx1 | tr -d ' \n')" = 7f454c46 ] && elf_files+=("$file")
done < <(find "$work/root" -type f -print0)
[ ${#elf_files[@]} -ge 1 ] || fail "no ELF file in the package"
# Debian 13's hardening-check also wants AArch64's branch protection (BTI, PAC), which no other
# architecture has; Debian 12's knows no such check.
skip=(--nofortify --nocfprotection)
if [ "$(dpkg --print-architecture)" != arm64 ] &&
    grep -q -- --nobranchprotection <<<"$(hardening-check --help 2>&1 || true)"; then
    skip+=(--nobranchprotection)
fi
for file in "${elf_files[@]}"; do
    hardening-check "${skip[@]}" "$file" || fail "$file is not hardened"
    disassembly=$(objdump -d --no-show-raw-insn "$file")
    grep -q 'endbr64' <<<"$disassembly" || fail "$file has no control-flow protection (no endbr64)"
done
program=$work/root/usr/lib/tarnivo/tarnivo
grep -q 'or[q]* *\$0x0,(%rsp)' <<<"$(objdump -d --no-show-raw-insn "$program")" ||
    fail "$program probes no large stack frame: no stack clash protection"
grep -q 'Position Independent Executable: yes' <<<"$(hardening-check "$program" || true)" ||
    fail "$program is not a position independent executable"
commands=$(grep -c '"command":' "$build/compile_commands.json")
[ "$commands" -gt 0 ] || fail "no compile command in $build/compile_commands.json"
for flag in -D_FORTIFY_SOURCE=2 -O2 -fstack-protector-strong -fstack-clash-protection -fcf-protection \
    -Werror=format-security; do
    with=$(grep '"command":' "$build/compile_commands.json" | grep -c -- " $flag ")
    [ "$with" = "$commands" ] || fail "$with of $commands sources are compiled with $flag"
done

step "a second build is the same, its times the last commit's"
epoch=$(git -C "$source_dir" log -1 --format=%ct 2>/dev/null ||
    dpkg-parsechangelog -l "$source_dir/packaging/debian/changelog" -STimestamp)
[ -n "$epoch" ] || fail "the last commit's time cannot be read"
sleep 1 # a build that stamped the time it ran would now differ
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/again" >"$work/cpack-again.log" 2>&1 ||
    { cat "$work/cpack-again.log" >&2; fail "the second cpack"; }
cmp "$deb" "$work"/again/tarnivo_*.deb || fail "two builds of the package differ"
newer=$(find "$work/root" -mindepth 1 -newermt "@$epoch" -printf '%P\n')
[ -z "$newer" ] || fail "files newer than the last commit: $newer"
# The control archive's files, which CPack writes as it packs.
dpkg-deb --ctrl-tarfile "$deb" | tar -tv --full-time --utc >"$work/control-members"
while read -r _ _ _ day time _; do
    [ "$(date -u -d "$day $time" +%s)" -le "$epoch" ] || fail "a control file is newer than the last commit: $day $time"
done <"$work/control-members"

step "lintian"
# All it has to say, experimental and pedantic tags and overrides included, so that the overrides
# are checked to be in use.
status=0
lintian --display-experimental --pedantic --display-info --show-overrides --tag-display-limit 0 "$deb" \
    >"$work/lintian" 2>&1 || status=$?
cat "$work/lintian"
[ $status = 0 ] || [ $status = 2 ] || fail "lintian could not check the package (status $status)"
# The level of each tag: from its letter, or for an experimental one (X:) from its description.
tags=$(sed -n 's/^\([EWIPX]\): tarnivo[^:]*: \([^ ]*\).*/\1 \2/p' "$work/lintian" | sort -u)
while read -r letter tag; do
    [ -n "$tag" ] || continue
    case $letter in
    E) level=error ;;
    W) level=warning ;;
    I) level=info ;;
    P) level=pedantic ;;
    X) level=$(lintian-explain-tags "$tag" | sed -n 's/^N: *Visibility: //p') ;;
    esac
    [ -n "$level" ] || fail "lintian gives no level for $tag"
    case $level:$tag in
    *:initial-upload-closes-no-bugs) ;;
    error:* | warning:*) fail "lintian: $tag ($level)" ;;
    # Fixed for good whatever their level: hardening, unneeded sections, stale overrides.
    *:hardening-* | *:binary-has-unneeded-section | *:unused-override) fail "lintian: $tag ($level)" ;;
    esac
done <<<"$tags"
grep -q '^O: tarnivo: executable-in-usr-lib ' "$work/lintian" || fail "the executable-in-usr-lib override is not used"

step "the unpacked package starts with the catalogue"
run_probe "$work/root/usr/bin/tarnivo" "$work/report" HOME="$work/home" XDG_DATA_HOME="$work/data"
check_main_window "$work/report" "$work/data/tarnivo" "$work/root/usr/lib/tarnivo/sys.ini"

echo "PASS"
