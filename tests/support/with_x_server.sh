#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a test program under an X server and window manager of its own, the way
# a user's desktop shows and stacks the program's windows.
# Usage: with_x_server.sh <program> [arguments...]
set -u

skip() {
    echo "SKIP: $1 (scripts/install-deps.sh installs it)"
    exit 77
}
command -v Xvfb >/dev/null || skip "Xvfb is not installed"
command -v openbox >/dev/null || skip "openbox is not installed"
command -v xprop >/dev/null || skip "xprop (x11-utils) is not installed"

work=$(mktemp -d)
server=""
manager=""
cleanup() {
    [ -n "$manager" ] && kill "$manager" 2>/dev/null
    [ -n "$server" ] && kill "$server" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# The server picks a free display and writes its number once it listens.
Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp 5>"$work/display" 2>"$work/xvfb.log" &
server=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$server" 2>/dev/null || { cat "$work/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }
    sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb gave no display" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

# Openbox as shipped centres every new window itself, which would hide a
# window that does not centre itself: new windows go to the top left instead.
cat >"$work/rc.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <placement><policy>Smart</policy><center>no</center></placement>
  <focus><focusNew>yes</focusNew></focus>
</openbox_config>
XML
HOME="$work" openbox --sm-disable --config-file "$work/rc.xml" >"$work/openbox.log" 2>&1 &
manager=$!
# The window manager is up once it announces itself on the root window.
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' || {
    cat "$work/openbox.log" >&2
    echo "openbox did not start" >&2
    exit 1
}

QT_QPA_PLATFORM=xcb "$@"
