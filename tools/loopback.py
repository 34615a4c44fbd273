# SPDX-License-Identifier: GPL-3.0-or-later
"""What the simulators share: they listen on loopback addresses only."""

import ipaddress
import signal


class SimulatorError(Exception):
    """A request that cannot be carried out; its text says why."""


def require_loopback(host):
    if host == "localhost":
        return "127.0.0.1"
    try:
        address = ipaddress.ip_address(host)
    except ValueError:
        raise SimulatorError(f"not an IP address: {host}") from None
    if not address.is_loopback:
        raise SimulatorError(f"refusing to listen on {host}: loopback addresses only")
    return host


def end_on_signals():
    """Ctrl-C and SIGTERM both end the running tool as a KeyboardInterrupt,
    also where the shell started it with SIGINT ignored."""

    def interrupt(signum, frame_):
        raise KeyboardInterrupt

    signal.signal(signal.SIGINT, signal.default_int_handler)
    signal.signal(signal.SIGTERM, interrupt)
