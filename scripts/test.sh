#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The test command: installs what is missing, builds, runs every test.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$top/scripts/build.sh"

# libcapi20 keeps a machine-wide table in POSIX shared memory, guarded by a
# semaphore that a process killed inside the library leaves taken; every
# later user of the library then waits for it. With no process using the
# library, a fresh start is safe: the library makes both again.
capi_state=(/dev/shm/CAPI20_shared_memory.* /dev/shm/sem.CAPI20_shared_sem.*)
in_use=false
for maps in /proc/[0-9]*/maps; do
    if grep -qs 'CAPI20_shared' "$maps"; then
        in_use=true
        break
    fi
done
if ! $in_use; then
    rm -f "${capi_state[@]}"
fi

cd "$top/build"
ctest --output-on-failure --timeout 900 "$@"
