#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The demo: installs what is missing, builds, and runs the program against the
# line and box simulators on loopback (tools/demo.py). Ctrl-C ends it.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$top/scripts/build.sh"
exec python3 "$top/tools/demo.py" "$@"
