#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs clang-tidy with the project's .clang-tidy over every source file of
# src/ and tests/ as build/ compiles it; any finding fails the run.
#
#   scripts/tidy.sh [build directory]   (default: build, as scripts/build.sh leaves it)
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$top/build}"
if [[ ! -f "$build/compile_commands.json" ]]; then
    echo "tidy: $build/compile_commands.json is missing; build first (scripts/build.sh)" >&2
    exit 1
fi
# The fuzz targets build only with clang's fuzzing build; the rest as compiled.
mapfile -t files < <(cd "$top" && git ls-files 'src/*.cpp' 'tests/*.cpp' | grep -v '^tests/fuzz/' | sed "s|^|$top/|")
files=($(printf '%s\n' "${files[@]}" | grep -F -f <(python3 -c '
import json, sys
for entry in json.load(open(sys.argv[1])):
    print(entry["file"])' "$build/compile_commands.json")))
# GCC's own flags mean nothing to clang; they only change warnings.
run-clang-tidy -quiet -p "$build" -j "$(nproc)" \
    -extra-arg=-Wno-unknown-warning-option -extra-arg=-Wno-unused-command-line-argument \
    "${files[@]}"
