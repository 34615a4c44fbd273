#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program at rest on an X desktop, beside a bare Qt program of the same
# kind: Xvfb with a window manager (openbox) and software OpenGL, windows
# shown, as a user sees them. Offscreen runs (bench/run.sh without a display)
# skip composing the windows and miss part of the cost.
#
# Usage: bench/idle_desktop.sh [build directory] [seconds per run] [repeats]
#        (defaults: build-bench, 30, 2). A directory that is no build
#        directory but holds bench_idle and bench_anchor (kept from an earlier
#        build, to compare) is used as it is.
# Needs the Debian packages xvfb and openbox.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$top/build-bench}"
seconds="${2:-30}"
repeats="${3:-2}"

for tool in Xvfb openbox; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is missing: apt-get install xvfb openbox" >&2
        exit 1
    fi
done

if [[ -f "$build/CMakeCache.txt" ]]; then
    cmake -S "$top" -B "$build" >/dev/null
    cmake --build "$build" --target bench_idle bench_anchor
    programs="$build"
elif [[ -x "$build/bench_idle" && -x "$build/bench_anchor" ]]; then
    programs="$build"
else
    cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" --target bench_idle bench_anchor
    programs="$build"
fi

xvfb_pid=""
wm_pid=""
display_file="$(mktemp)"
stop() {
    [[ -n "$wm_pid" ]] && kill "$wm_pid" 2>/dev/null || true
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -f "$display_file"
}
trap stop EXIT

# Xvfb picks a free display and writes its number once it accepts clients.
Xvfb -displayfd 3 -screen 0 1280x1024x24 +extension GLX -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
for ((wait = 0; wait < 200; wait++)); do
    [[ -s "$display_file" ]] && break
    sleep 0.1
done
number="$(head -n1 "$display_file")"
[[ -n "$number" ]] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$number"
openbox >/dev/null 2>&1 &
wm_pid=$!

unset WAYLAND_DISPLAY QT_QPA_PLATFORM
export QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1
[[ "$(id -u)" -eq 0 ]] && export QTWEBENGINE_DISABLE_SANDBOX=1

for ((run = 1; run <= repeats; run++)); do
    for what in "bench_anchor" "bench_idle" "bench_idle --reminders-window"; do
        echo "== run $run: $what (load before: $(cut -d' ' -f1-3 /proc/loadavg))"
        # shellcheck disable=SC2086
        "$programs"/$what "$seconds" 2>/dev/null
    done
done
