#!/usr/bin/env bash
# Runs a test program as an ordinary user: as it is when the caller is one, and as the user "tester"
# when the caller is root (root may write anywhere, which would hide a file written where it must not be).
# Arguments: <test program> [its arguments...]
set -euo pipefail
program=$1
shift
export TARNIVO_AS_ORDINARY_USER=1
if [ "$(id -u)" -ne 0 ]; then
    exec "$program" "$@"
fi
id tester >/dev/null 2>&1 || { echo "FAIL: there is no user \"tester\" to run as" >&2; exit 1; }
runtime=$(mktemp -d "${TMPDIR:-/tmp}/tarnivo-runtime.XXXXXX")
trap 'rm -rf "$runtime"' EXIT
chown tester: "$runtime"
chmod 700 "$runtime"
runuser -u tester -- env XDG_RUNTIME_DIR="$runtime" TMPDIR=/tmp "$program" "$@"
