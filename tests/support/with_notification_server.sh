#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a test program on a D-Bus session bus of its own with Debian's dunst as
# the desktop's notification service, as a user's desktop would offer it.
# Needs an X display (run it under with_x_server.sh).
# Usage: with_notification_server.sh <program> [arguments...]
set -u

skip() {
    echo "SKIP: $1 (scripts/install-deps.sh installs it)"
    exit 77
}
command -v dbus-run-session >/dev/null || skip "dbus-run-session (dbus-daemon) is not installed"
command -v dunst >/dev/null || skip "dunst is not installed"
command -v dbus-send >/dev/null || skip "dbus-send is not installed"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A configuration of its own: nothing of the machine's user, no history cut short.
cat >"$work/dunstrc" <<'INI'
[global]
    history_length = 50
    sticky_history = yes
INI
export WORK="$work"
exec dbus-run-session -- bash -c '
    HOME="$WORK" XDG_CONFIG_HOME="$WORK" dunst -config "$WORK/dunstrc" >"$WORK/dunst.log" 2>&1 &
    dunst=$!
    # The service is there once dunst owns its name on the bus.
    for _ in $(seq 100); do
        dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Notifications 2>/dev/null |
            grep -q "boolean true" && break
        kill -0 "$dunst" 2>/dev/null || { cat "$WORK/dunst.log" >&2; echo "dunst did not start" >&2; exit 1; }
        sleep 0.1
    done
    "$@"
    status=$?
    kill "$dunst" 2>/dev/null
    wait "$dunst" 2>/dev/null
    exit $status
' bash "$@"
