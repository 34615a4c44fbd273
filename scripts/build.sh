#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Configures and builds the program and its tests in build/, with Qt's
# assertions kept. FERNPULT_WERROR=ON in the environment (as CI sets it)
# makes every compiler warning an error.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$top/scripts/install-deps.sh"
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFERNPULT_ASSERTS=ON \
    -DFERNPULT_WERROR="${FERNPULT_WERROR:-OFF}" "${launcher[@]}" "$@"
cmake --build "$top/build"
