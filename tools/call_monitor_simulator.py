#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Simulated home router call monitor for Fernpult: a TCP server on loopback.

It speaks like the call monitor of a FRITZ!Box (switched on by dialling
#96*5*, off with #96*4*; port 1012): every connected client receives every
line; the router never reads what clients send. Each line is the router's
local time, the event and its fields, each field followed by ";", and CR LF:

    DD.MM.YY hh:mm:ss;RING;<id>;<caller>;<called>;<line>;
    DD.MM.YY hh:mm:ss;CALL;<id>;<extension>;<own number>;<number>;<line>;
    DD.MM.YY hh:mm:ss;CONNECT;<id>;<extension>;<number>;
    DD.MM.YY hh:mm:ss;DISCONNECT;<id>;<seconds>;

RING is an incoming call (caller empty when withheld), CALL an outgoing one.
<id> is the connection id: a small number the router reuses once the
connection has ended; it ties CONNECT and DISCONNECT to their RING or CALL.
<line> names the trunk (SIP0, SIP1 ..., ISDN, POTS). <extension> is the
router's internal number of the phone that answered or dialled. DISCONNECT
carries the length of the talk in seconds, 0 for a call nobody answered. The
time has no time zone and two-digit years. Sources for the layout and the
CR LF: the AVM call monitor notes quoted by the ethersex wiki and fr-an.de,
and captures in public call monitor clients ("...;SIP0;\\r\\n").

Control: a line-based text protocol on a second loopback port, or on stdin with
--interactive. Each command is answered by zero or more data lines and then one
line that starts with "ok" or "error". Empty fields are written as '' or "-".

COMMANDS
Python use (for tests):

    with CallMonitorSimulator(port=0) as monitor:
        ...  # connect to monitor.port
        monitor.wait_for_clients(1, 5.0)
        call = monitor.ring("0301234567", "4711")
        monitor.connect(call, 1, "0301234567")
        monitor.disconnect(call, 42)
"""

import argparse
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from loopback import SimulatorError  # noqa: E402
from loopback_server import add_common_arguments, parse_number, run  # noqa: E402
from text_server import COMMON_COMMANDS, TextServer  # noqa: E402

COMMANDS = """\
  ring <caller> <called> [--line L] [--id N]
                                  incoming call (line default SIP0; id default:
                                  the lowest one not in use); "ok id=N clients=K"
  call <extension> <own number> <number> [--line L] [--id N]
                                  outgoing call; "ok id=N clients=K"
  connect <id> <extension> <number>
                                  the call was answered (after CALL: by the callee)
  disconnect <id> [seconds]       the call ended (seconds default 0); frees the id
  burst <count> <caller-prefix> <called> [--line L]
                                  count incoming calls at once, in one write, each
                                  with the lowest id not in use and the caller
                                  prefix and a running number from 1;
                                  "ok count=N clients=K"
""" + COMMON_COMMANDS
__doc__ = __doc__.replace("COMMANDS\n", COMMANDS + "\n")

DEFAULT_LINE = "SIP0"


def timestamp():
    return time.strftime("%d.%m.%y %H:%M:%S")


def field(value):
    """One field's text; "-" stands for an empty field."""
    text = str(value)
    if text == "-":
        return ""
    if any(c in text for c in ";\r\n"):
        raise SimulatorError(f"a field must not hold ';' or a line end: {text!r}")
    return text


def count(value, what):
    if isinstance(value, str):
        value = parse_number(value)
    if not isinstance(value, int) or value < 0:
        raise SimulatorError(f"{what} must be a number from 0 up")
    return value


class CallMonitorSimulator(TextServer):
    label = "call-monitor"
    commands_help = COMMANDS

    def __init__(self, host="127.0.0.1", port=1012, control_port=None, log=None, eol=b"\r\n"):
        super().__init__(host, port, control_port, log, eol)
        self._active = set()

    # -- the API ------------------------------------------------------------

    def ring(self, caller, called, line=DEFAULT_LINE, id=None):
        """An incoming call; returns its connection id."""
        return self._event("RING", id, [field(caller), field(called), field(line)])

    def call(self, extension, own_number, number, line=DEFAULT_LINE, id=None):
        """An outgoing call; returns its connection id."""
        return self._event("CALL", id, [count(extension, "extension"), field(own_number), field(number),
                                        field(line)])

    def connect(self, id, extension, number):
        self._event("CONNECT", count(id, "id"), [count(extension, "extension"), field(number)])

    def disconnect(self, id, seconds=0):
        id = count(id, "id")
        self._event("DISCONNECT", id, [count(seconds, "seconds")])
        with self._lock:
            self._active.discard(id)

    def burst(self, calls, caller_prefix, called, line=DEFAULT_LINE):
        """calls incoming calls sent in one go, the callers caller_prefix + 1, 2, ...;
        returns their connection ids."""
        calls = count(calls, "count")
        if not 1 <= calls <= 100000:
            raise SimulatorError("count must be 1 to 100000")
        ids = []
        texts = []
        with self._lock:
            id = 0
            for index in range(calls):
                while id in self._active:
                    id += 1
                self._active.add(id)
                ids.append(id)
                texts.append(";".join([timestamp(), "RING", str(id), field(f"{caller_prefix}{index + 1}"),
                                       field(called), field(line)]) + ";")
        self._call(self._broadcast_bytes, b"".join(text.encode("utf-8") + self.eol for text in texts))
        return ids

    def active_ids(self):
        with self._lock:
            return sorted(self._active)

    def _event(self, kind, id, fields):
        with self._lock:
            if id is None:
                id = next(n for n in range(len(self._active) + 1) if n not in self._active)
            id = count(id, "id")
            if kind in ("RING", "CALL"):
                self._active.add(id)
        text = ";".join([timestamp(), kind, str(id)] + [str(f) for f in fields]) + ";"
        self.broadcast(text)
        return id

    # -- control commands -----------------------------------------------------

    def _commands(self):
        commands = super()._commands()
        commands.update({
            "ring": self._command_ring,
            "call": self._command_call,
            "connect": self._command_connect,
            "disconnect": self._command_disconnect,
            "burst": self._command_burst,
        })
        return commands

    def _clients_count(self):
        return len(self.clients())

    def _command_ring(self, arguments):
        parser = self._parser("ring")
        parser.add_argument("caller")
        parser.add_argument("called")
        parser.add_argument("--line", default=DEFAULT_LINE)
        parser.add_argument("--id", type=parse_number)
        options = parser.parse_args(arguments)
        id = self.ring(options.caller, options.called, options.line, options.id)
        return [f"ok id={id} clients={self._clients_count()}"]

    def _command_call(self, arguments):
        parser = self._parser("call")
        parser.add_argument("extension", type=parse_number)
        parser.add_argument("own_number")
        parser.add_argument("number")
        parser.add_argument("--line", default=DEFAULT_LINE)
        parser.add_argument("--id", type=parse_number)
        options = parser.parse_args(arguments)
        id = self.call(options.extension, options.own_number, options.number, options.line, options.id)
        return [f"ok id={id} clients={self._clients_count()}"]

    def _command_connect(self, arguments):
        parser = self._parser("connect")
        parser.add_argument("id", type=parse_number)
        parser.add_argument("extension", type=parse_number)
        parser.add_argument("number")
        options = parser.parse_args(arguments)
        self.connect(options.id, options.extension, options.number)
        return [f"ok clients={self._clients_count()}"]

    def _command_burst(self, arguments):
        parser = self._parser("burst")
        parser.add_argument("count", type=parse_number)
        parser.add_argument("caller_prefix")
        parser.add_argument("called")
        parser.add_argument("--line", default=DEFAULT_LINE)
        options = parser.parse_args(arguments)
        ids = self.burst(options.count, options.caller_prefix, options.called, options.line)
        return [f"ok count={len(ids)} clients={self._clients_count()}"]

    def _command_disconnect(self, arguments):
        parser = self._parser("disconnect")
        parser.add_argument("id", type=parse_number)
        parser.add_argument("seconds", type=parse_number, nargs="?", default=0)
        options = parser.parse_args(arguments)
        self.disconnect(options.id, options.seconds)
        return [f"ok clients={self._clients_count()}"]


def main(argv=None):
    parser = argparse.ArgumentParser(
        description=__doc__.split("\n\n")[0],
        epilog=__doc__.split("\n\n", 1)[1].split("Python use")[0],
        formatter_class=argparse.RawDescriptionHelpFormatter)
    add_common_arguments(parser, port=1012, control_port=5033)
    parser.add_argument("--eol", choices=("crlf", "lf"), default="crlf",
                        help="line end (default crlf, as the router sends)")
    options = parser.parse_args(argv)

    def make():
        simulator = CallMonitorSimulator(options.host, options.port,
                                         None if options.control_port < 0 else options.control_port,
                                         None if options.quiet else sys.stderr,
                                         b"\r\n" if options.eol == "crlf" else b"\n")
        return simulator, options.interactive

    return run(make, "call monitor simulator", "monitor")


if __name__ == "__main__":
    sys.exit(main())
