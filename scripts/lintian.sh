#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Builds the Debian package as README.md says (cmake --build build, then
# cpack -G DEB in build/) and checks it with lintian: any error or warning
# fails the script. Informational notes are shown but do not fail it.
# An optional argument names another configured build folder.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(realpath -m "${1:-$top/build}")"

"$top/scripts/install-deps.sh"
# A configured folder is built as it is configured (CI's warnings-as-errors
# build stays as it is); a fresh one is made by the usual build script.
if [ -f "$build/CMakeCache.txt" ]; then
    cmake --build "$build"
elif [ "$build" = "$top/build" ]; then
    "$top/scripts/build.sh"
else
    echo "lintian.sh: $build is not a configured build folder" >&2
    exit 2
fi

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
package="$build/fernpult_${version}_$(dpkg --print-architecture).deb"
rm -f "$package"
(cd "$build" && cpack -G DEB)
[ -f "$package" ] || { echo "lintian.sh: cpack made no $package" >&2; exit 1; }

echo "lintian $(lintian --version | sed 's/^Lintian v//') on $package"
lintian --fail-on error,warning --display-info "$package"
echo "lintian: no errors, no warnings"
