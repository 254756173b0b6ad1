#!/usr/bin/env bash
# Start-up of the program's main window beside a plain Qt Widgets window with
# the same widgets: time from process start to the first paint of the mapped
# window, and peak resident memory. The two are alternated run by run, so both
# see the same machine, and medians with their ranges are reported, then one
# run of each with --steps: resident memory and its peak after each step of the
# start-up, to show where the difference lies.
#
# Usage: run-startup.sh [runs] [program folder]
# Runs on the X server in DISPLAY; without one it starts its own Xvfb.
# QT_QPA_PLATFORM=offscreen in the environment measures without any X server.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
runs="${1:-12}"
dist="${2:-$here/../dist}"
bench="$dist/bench"
tmp="$(mktemp -d)"
xvfb=""
cleanup() {
    [[ -n "$xvfb" ]] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT

if [[ "${QT_QPA_PLATFORM:-}" != offscreen && -z "${DISPLAY:-}" ]]; then
    for n in $(seq 90 130); do
        [[ -e "/tmp/.X11-unix/X$n" || -e "/tmp/.X$n-lock" ]] && continue
        Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
        xvfb=$!
        export DISPLAY=":$n"
        break
    done
    for _ in $(seq 100); do [[ -e "/tmp/.X11-unix/X${DISPLAY#:}" ]] && break; sleep 0.05; done
    export QT_QPA_PLATFORM=xcb
fi

# One warm-up run of each, so that both start from a warm file cache.
for name in form1 plain; do "$bench/bench_startup_$name" >/dev/null 2>&1 || true; done

for ((i = 0; i < runs; i++)); do
    for name in form1 plain; do
        start=$(date +%s%N)
        /usr/bin/time -o "$tmp/rss" -f "%M %U %S" "$bench/bench_startup_$name" >"$tmp/out" 2>/dev/null
        painted=$(awk '/^painted/ {print $2}' "$tmp/out")
        echo $(( (painted - start) / 1000 )) >>"$tmp/$name.us"
        tail -n 1 "$tmp/rss" | awk '{print $1}' >>"$tmp/$name.kb"
        # Processor time of the whole run (to its exit), which a busy machine disturbs less.
        tail -n 1 "$tmp/rss" | awk '{print ($2 + $3) * 1000}' >>"$tmp/$name.cpu"
    done
done

median() { sort -n "$1" | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
lowest() { sort -n "$1" | head -n 1; }
highest() { sort -n "$1" | tail -n 1; }

echo "platform ${QT_QPA_PLATFORM:-default}${DISPLAY:+ on $DISPLAY}, $runs runs each, alternated"
for name in form1 plain; do
    printf '%-6s time median %6.1f ms (%5.1f-%5.1f)   peak RSS median %6.1f MB (%5.1f-%5.1f)\n' "$name" \
        "$(echo "$(median "$tmp/$name.us") / 1000" | bc -l)" \
        "$(echo "$(lowest "$tmp/$name.us") / 1000" | bc -l)" "$(echo "$(highest "$tmp/$name.us") / 1000" | bc -l)" \
        "$(echo "$(median "$tmp/$name.kb") / 1024" | bc -l)" \
        "$(echo "$(lowest "$tmp/$name.kb") / 1024" | bc -l)" "$(echo "$(highest "$tmp/$name.kb") / 1024" | bc -l)"
done
for name in form1 plain; do
    printf '%-6s CPU time (user+sys, to exit) median %5.0f ms (%3.0f-%3.0f)\n' "$name" "$(median "$tmp/$name.cpu")" \
        "$(lowest "$tmp/$name.cpu")" "$(highest "$tmp/$name.cpu")"
done
printf 'ratio of medians: time %.2f   memory %.2f   CPU time %.2f\n' \
    "$(echo "$(median "$tmp/form1.us") / $(median "$tmp/plain.us")" | bc -l)" \
    "$(echo "$(median "$tmp/form1.kb") / $(median "$tmp/plain.kb")" | bc -l)" \
    "$(echo "$(median "$tmp/form1.cpu") / $(median "$tmp/plain.cpu")" | bc -l)"

echo "resident memory after each step of one run (--steps):"
for name in form1 plain; do
    "$bench/bench_startup_$name" --steps 2>/dev/null | sed -n "s/^step /$name  /p"
done
