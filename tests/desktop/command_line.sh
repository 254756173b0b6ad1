#!/usr/bin/env bash
# --help and --version on a console without a display: the program and the installed launcher
# print the usage or the version and exit with status 0, and neither makes a folder or a file.
# Arguments: <staged program folder (build/dist)>
set -euo pipefail
dist=$1
launcher_source="$(cd "$(dirname "$0")/../.." && pwd)/packaging/tarnivo.in"

fail()
{
    echo "FAIL: $*" >&2
    exit 1
}

[ -x "$dist/tarnivo" ] || fail "no staged program in $dist"
[ -f "$launcher_source" ] || fail "no launcher at $launcher_source"
[ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] || fail "a display is set: this is a console test"

work=$(mktemp -d "${TMPDIR:-/tmp}/tarnivo-command-line.XXXXXX")
trap 'rm -rf "$work"' EXIT

# A program folder of its own, and the launcher as an installation makes it, pointing there.
cp -a "$dist" "$work/program"
sed "s|@TARNIVO_LAUNCHER_TO_PROGRAM@|$work/program|" "$launcher_source" >"$work/tarnivo"
chmod +x "$work/tarnivo"

# Everything in the folders a run could write to, before and after.
listing()
{
    (cd "$work" && find program home runtime -printf '%p %s\n' | LC_ALL=C sort)
}

usage_pattern='^Usage: tarnivo \[--help \| --version\]$'
version_line='Tarnivo 2.1'

# run <command> <argument> <check>: run on a console, with a home and runtime folder of its own.
run()
{
    local command=$1 argument=$2 before after status
    rm -rf "$work/home" "$work/runtime"
    mkdir -p "$work/home" "$work/runtime"
    chmod 0700 "$work/runtime"
    before=$(listing)
    status=0
    env -i PATH="$PATH" HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" LANG=zh_CN.UTF-8 \
        "$command" "$argument" >"$work/out" 2>"$work/err" || status=$?
    after=$(listing)
    [ "$status" -eq 0 ] || fail "$command $argument ended with status $status: $(cat "$work/err")"
    [ ! -s "$work/err" ] || fail "$command $argument wrote errors: $(cat "$work/err")"
    [ "$before" = "$after" ] || fail "$command $argument made or changed files: $(diff <(echo "$before") <(echo "$after") | tail -n +2)"
    case $argument in
    --help) grep -Eq "$usage_pattern" "$work/out" || fail "$command --help printed: $(cat "$work/out")"
        grep -q -- '--version' "$work/out" || fail "$command --help does not name --version" ;;
    *) [ "$(cat "$work/out")" = "$version_line" ] || fail "$command --version printed: $(cat "$work/out")" ;;
    esac
    echo "-- $(basename "$command") $argument: $(head -n 1 "$work/out")"
}

for command in "$work/program/tarnivo" "$work/tarnivo"; do
    run "$command" --help
    run "$command" --version
done

echo "PASS"
