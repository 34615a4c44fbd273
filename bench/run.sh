#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the benchmark programs in a release build and prints their figures.
# Usage: bench/run.sh [build directory]   (default: build-bench)
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$top/build-bench}"

# A new build directory is configured for Release; an existing one keeps its type.
if [[ -f "$build/CMakeCache.txt" ]]; then
    cmake -S "$top" -B "$build" >/dev/null
else
    cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
targets=()
for source in "$top"/bench/bench_*.cpp; do
    targets+=("$(basename "$source" .cpp)")
done
# The line latency bench runs the real program from this build.
cmake --build "$build" --target "${targets[@]}" fernpult fernpult-line

# The idle bench opens the program's windows; without a display they go offscreen.
if [[ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
    export QT_QPA_PLATFORM=offscreen
fi
[[ "$(id -u)" -eq 0 ]] && export QTWEBENGINE_DISABLE_SANDBOX=1

for target in "${targets[@]}"; do
    if [[ "$target" == bench_line_latency ]]; then
        for source in capi fritzbox ncid; do
            echo "== $target ($source)"
            "$build/$target" 40 "$build" "$source"
        done
        continue
    fi
    echo "== $target"
    "$build/$target"
done
