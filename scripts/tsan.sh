#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the tests of the parts that use threads of their own (the TCP line
# reader behind the network call sources, the phone book index) with
# ThreadSanitizer in build-tsan/ and runs them there; any report fails the run.
#
#   scripts/tsan.sh [ctest arguments]
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$top/build-tsan"
tests=(tst_tcp_line_connection tst_phone_book_file)

"$top/scripts/install-deps.sh"
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFERNPULT_SANITIZE_THREAD=ON \
    -DFERNPULT_ASSERTS=ON "${launcher[@]}" >/dev/null
cmake --build "$build" --target "${tests[@]}"

# Qt itself is not instrumented: its own locks and atomics are known to the
# sanitizer only through the suppressions file.
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$top/scripts/tsan.supp}"
pattern="^($(IFS='|'; echo "${tests[*]}"))\$"
ctest --test-dir "$build" -R "$pattern" --output-on-failure "$@"
