#!/usr/bin/env bash
# Runs a test program as an ordinary user: as it is when the caller is one, and as "nobody" when
# the caller is root (root may write anywhere, which would hide a file written where it must not be).
# "nobody" is on every Debian system, so a fresh machine needs no account made for this.
# Arguments: <test program> [its arguments...]
# Exit status 77 (a skip) only when root's build tree is out of an ordinary user's reach.
set -euo pipefail
program=$1
shift
export TARNIVO_AS_ORDINARY_USER=1
if [ "$(id -u)" -ne 0 ]; then
    exec "$program" "$@"
fi
user=nobody
id "$user" >/dev/null 2>&1 || { echo "FAIL: there is no user \"$user\" to run as" >&2; exit 1; }
if ! runuser -u "$user" -- test -x "$program"; then
    echo "SKIP: the build tree ($program) cannot be reached by an ordinary user; run the test as one" >&2
    exit 77
fi
runtime=$(mktemp -d "${TMPDIR:-/tmp}/tarnivo-runtime.XXXXXX")
trap 'rm -rf "$runtime"' EXIT
chown "$user:" "$runtime"
chmod 700 "$runtime"
runuser -u "$user" -- env XDG_RUNTIME_DIR="$runtime" TMPDIR=/tmp "$program" "$@"
