#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the unit tests with AddressSanitizer and UBSan in build-asan/ and runs
# them there; any sanitizer report fails the run.
#
#   scripts/sanitize.sh [ctest arguments]
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$top/build-asan"

"$top/scripts/install-deps.sh"
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFERNPULT_SANITIZE=ON \
    "${launcher[@]}" >/dev/null

# Only the executables of the unit tests, not the program, the GUI or e2e tests.
mapfile -t targets < <(ctest --test-dir "$build" -L unit -N | sed -n 's/^ *Test *#[0-9]*: *\(tst_[A-Za-z0-9_]*\)$/\1/p')
if ((${#targets[@]} == 0)); then
    echo "no unit tests found" >&2
    exit 1
fi
cmake --build "$build" --target "${targets[@]}"

export ASAN_OPTIONS="${ASAN_OPTIONS:-halt_on_error=1:abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
ctest --test-dir "$build" -L unit --output-on-failure "$@"
