#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Simulated ISDN line for Fernpult: a CAPI-over-TCP server on loopback.

The unmodified libcapi20 connects to it through its `fritzbox` driver when the
client's $HOME/.capi20rc holds the line

    REMOTE fritzbox 127.0.0.1 <port>

(add "TRACELEVEL 0" to silence the library's own diagnostics on stderr).

The simulator accepts registrations (it hands out application ids), answers
LISTEN_REQ with LISTEN_CONF and ALERT_REQ with ALERT_CONF, injects incoming
calls (CONNECT_IND), INFO_IND and DISCONNECT_IND on command, and records every
CAPI message an application sends, byte for byte.

It also misbehaves on command, as real lines and routers do: it can stay
silent, drop every connection (optionally refusing new ones for a while),
deliver frames in pieces, send a frame longer than the library copes with, and
ring a burst of calls as fast as it can.

The first application id is random (2 to 1023) unless --first-appl-id fixes
it: libcapi20 keeps one machine-wide table from application id to connection
and overwrites an entry whatever process owns it, so two programs whose lines
both hand out the same id disturb each other. The library refuses ids above
1023 (0x1008).

Control: a line-based text protocol on a second loopback port, or on stdin with
--interactive. Each command is answered by zero or more data lines and then one
line that starts with "ok" or "error". Numbers may be written in decimal or
with 0x in front.

COMMANDS
Octet 3 of the caller's number carries the type of number in bits 6-4 and the
numbering plan (ISDN, 0001) in bits 3-0; octet 3a carries the presentation
indicator in bits 6-5 and the screening indicator in bits 1-0. By default octet
3a is included, as exchanges send it: octet 3 then has its extension bit (bit 7)
clear and octet 3a has it set. With --omit-octet-3a (or --octet3a none for one
call) the octet is left out and octet 3 has its extension bit set, as Q.931
allows.

Python use (for tests):

    with LineSimulator(port=0, control_port=0) as line:
        ...  # point .capi20rc at line.capi_port
        line.wait_for_applications(1, 5.0, listening=True)
        line.call("123", "301234567")
        line.wait_sent(3, 5.0)
        line.sent()  # list of bytes
        line.drop(down=1.0)  # also set_silent(), set_piecemeal(), oversize(), burst()
"""

import argparse
import collections
import os
import random
import selectors
import socket
import struct
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from loopback import SimulatorError  # noqa: E402
from loopback_server import (LoopbackServer, add_common_arguments, add_console_arguments, parse_hex,  # noqa: E402
                             parse_number, run)

COMMANDS = """\
  call <msn> <caller> [options]   incoming call to every listening application
        <msn>, <caller>            digits; "-" for a number structure without digits;
                                   hex:<bytes> for any bytes, as a faulty line sends them
        --type national|international|subscriber|unknown   caller's type of number
                                   (default national)
        --presentation allowed|restricted|unavailable      (default allowed)
        --screening N              screening indicator 0..3 (default 1)
        --octet3 N                 caller's octet 3 exactly as given
        --octet3a N|none           caller's octet 3a exactly as given, or left out
        --no-calling               empty calling party number structure
        --no-called                empty called party number structure
        --plci N                   (default: the next free PLCI on controller 1)
        --cip N                    CIP value (default 16, telephony)
        --msgno N                  message number (default: the next one)
        --appl N                   only to this application
      answers "ok plci=0x.... msgno=N appl=ID[,ID...]"
  info <address> [--number N] [--element HEX] [--msgno N] [--appl N]
                                  INFO_IND for a PLCI or NCCI (default info number
                                  0x8001, ALERTING, with an empty info element)
  hangup <plci> [reason] [--msgno N] [--appl N]
                                  DISCONNECT_IND (reason default 0x3490, normal
                                  call clearing; 0x3304, 0x349A, 0x349F, 0x34E6 ...)
  raw <hex> [--appl N]            any CAPI message, given whole as hex
  burst <count> <msn> <caller-prefix> [--hangup] [--reason N] [--appl N]
                                  count incoming calls at once, each with its own
                                  PLCI (after 255 on the next controller) and
                                  message number, caller = prefix and a running
                                  number from 1; with --hangup each call
                                  is followed by its DISCONNECT_IND. One line
                                  "<plci> <msgno> [<hangup msgno>]" per call, then
                                  "ok count=N appl=ID[,ID...]"
  oversize [--length N] [--appl N]
                                  one frame whose CAPI message is N bytes long
                                  (default 8192; 8 to 65535): a CONNECT_IND header
                                  with that length, then filler bytes 0x41 (the
                                  library overruns its stack on frames over 4 KB)
  silent on|off                   while on, nothing the applications send is
                                  answered, registrations included (those are
                                  not taken up); messages of registered
                                  applications are still recorded, and call,
                                  burst and the like still send
  drop [--down SECONDS]           closes every CAPI connection at once, as a router
                                  restart does, and forgets the applications; with
                                  --down the CAPI port also refuses connections for
                                  that long, then listens again on the same port.
                                  "ok closed=N appl=ID[,ID...] drops=<total>"
  piecemeal <delay>|off [--parts N] [--registration]
                                  split every frame sent from now on into N parts
                                  (default 2): the first goes at once, each
                                  further one delay seconds after the one before.
                                  Answers to registrations go whole unless
                                  --registration: the library reads them with a
                                  single recv and fails (0x1008) when in parts
  sent                            every message received from the applications so
                                  far, one hex line each, oldest first; "ok <count>"
  clear                           forget the recorded messages
  wait-sent <n> <timeout>         wait until at least n messages are recorded or
                                  timeout seconds have passed; "ok <count>" or
                                  "error timeout <count>"
  clients                         one line "<appl id> listening|registered" per
                                  registered application; "ok <count>"
  wait-registered <n> <timeout> [--listening]
                                  wait until at least n applications are
                                  registered (listening); after a drop only new
                                  registrations count. "ok <count>" or
                                  "error timeout <count>"
  written [<timeout>]             wait until every frame queued so far is written
                                  (default 30 s), then "ok writes=N first=<ns>
                                  last=<ns>": the socket writes since the last
                                  written, and when the first and the last of
                                  them began, in nanoseconds of the system's
                                  monotonic clock (CLOCK_MONOTONIC), for
                                  measuring what happens after a frame leaves
  help                            this list
  quit                            stop the simulator
"""
__doc__ = __doc__.replace("COMMANDS\n", COMMANDS + "\n")

# CAPI commands and subcommands
ALERT = 0x01
CONNECT = 0x02
DISCONNECT = 0x04
LISTEN = 0x05
INFO = 0x08
REGISTRATION = 0x20  # the fritzbox driver's own messages: register and release
REQ = 0x80
CONF = 0x81
IND = 0x82
RESP = 0x83

FRAME_TYPE = 0x80
HEADER_LENGTH = 8
HIGHEST_APPL_ID = 1023  # libcapi20 answers 0x1008 to a registration with a higher id
OVERSIZE_FILLER = 0x41
BURST_LIMIT = 127 * 255  # PLCIs: 255 per controller, controllers 1 to 127

TYPES_OF_NUMBER = {"unknown": 0b000, "international": 0b001, "national": 0b010, "subscriber": 0b100}
PRESENTATIONS = {"allowed": 0b00, "restricted": 0b01, "unavailable": 0b10}
ISDN_NUMBERING_PLAN = 0b0001


def message(appl_id, command, subcommand, msgno, parameters=b""):
    """A whole CAPI message: the 8-byte header and the parameters."""
    length = HEADER_LENGTH + len(parameters)
    return struct.pack("<HHBBH", length, appl_id, command, subcommand, msgno) + bytes(parameters)


def frame(capi_message):
    """Server to library: type byte, 16-bit length, the message."""
    return bytes([FRAME_TYPE]) + struct.pack("<H", len(capi_message)) + capi_message


def registration_answer(appl_id, error=0):
    """The answer to a registration has a one-byte length, unlike every other frame."""
    answer = bytearray(message(appl_id, REGISTRATION, CONF, 1, bytes(12)))
    struct.pack_into("<H", answer, 16, error)
    return bytes([FRAME_TYPE, len(answer)]) + bytes(answer)


def struct_field(content):
    """A CAPI structure: length byte, then the content."""
    content = bytes(content)
    if len(content) > 254:
        raise SimulatorError("structure too long")
    return bytes([len(content)]) + content


def digits(text):
    if text == "-":
        return b""
    if text.startswith("hex:"):
        return parse_hex(text[4:])
    if not text.isascii() or not text.replace("*", "").replace("#", "").isdigit():
        raise SimulatorError(f"not a number: {text}")
    return text.encode("ascii")


def calling_octets(type_of_number="national", presentation="allowed", screening=1, octet3=None,
                   octet3a=None, include_octet3a=True):
    """Octet 3 and, unless left out, octet 3a of the calling party number."""
    if type_of_number not in TYPES_OF_NUMBER:
        raise SimulatorError(f"unknown type of number: {type_of_number}")
    if presentation not in PRESENTATIONS:
        raise SimulatorError(f"unknown presentation: {presentation}")
    if not 0 <= screening <= 3:
        raise SimulatorError("screening must be 0 to 3")
    if octet3a == "none":
        include_octet3a, octet3a = False, None
    if octet3 is None:
        octet3 = TYPES_OF_NUMBER[type_of_number] << 4 | ISDN_NUMBERING_PLAN
        if not include_octet3a:
            octet3 |= 0x80
    if octet3a is None and include_octet3a:
        octet3a = 0x80 | PRESENTATIONS[presentation] << 5 | screening
    octets = [octet3] if octet3a is None else [octet3, octet3a]
    for octet in octets:
        if not 0 <= octet <= 0xFF:
            raise SimulatorError("octets must be 0 to 255")
    return bytes(octets)


def connect_ind_parameters(plci, msn, caller, cip=16, calling_octet_bytes=None, no_called=False,
                           no_calling=False):
    """PLCI, CIP value, called and calling party number, then six empty structures
    (called and calling subaddress, BC, LLC, HLC, additional info)."""
    if calling_octet_bytes is None:
        calling_octet_bytes = calling_octets()
    called = b"" if no_called else bytes([0x81]) + digits(msn)
    calling = b"" if no_calling else calling_octet_bytes + digits(caller)
    return (struct.pack("<IH", plci, cip) + struct_field(called) + struct_field(calling) + bytes(6))


def info_ind_parameters(address, info_number=0x8001, element=b""):
    return struct.pack("<IH", address, info_number) + struct_field(element)


def disconnect_ind_parameters(plci, reason=0x3490):
    return struct.pack("<IH", plci, reason)


def parse_seconds(text):
    try:
        seconds = float(text)
    except ValueError:
        raise SimulatorError(f"not a number: {text}") from None
    if not seconds >= 0 or seconds == float("inf"):  # also refuses nan
        raise SimulatorError(f"not a time in seconds: {text}")
    return seconds


class _Application:
    def __init__(self, appl_id, connection):
        self.appl_id = appl_id
        self.connection = connection
        self.listening = False


class _Connection:
    def __init__(self, sock):
        self.sock = sock
        self.buffer = b""
        self.application = None
        # [due time, bytes] in the order they go out; due 0 means at once
        self.outgoing = collections.deque()
        self.writing = False  # waiting for room in the socket
        self.closed = False


class LineSimulator(LoopbackServer):
    """The simulated line. start() opens the ports, stop() closes everything."""

    label = "line"
    commands_help = COMMANDS
    out_of_range_errors = (struct.error,)  # a number too large for its field

    def __init__(self, host="127.0.0.1", port=5031, control_port=None, first_appl_id=None,
                 include_octet3a=True, log=None, silent=False, piecemeal=None):
        """first_appl_id None picks a random one from 2 to 1023; piecemeal is a delay in
        seconds (see set_piecemeal)."""
        super().__init__(host, port, control_port, log)
        if first_appl_id is None:
            first_appl_id = random.randint(2, HIGHEST_APPL_ID)
        if not 1 <= first_appl_id <= HIGHEST_APPL_ID:
            raise SimulatorError(f"the first application id must be 1 to {HIGHEST_APPL_ID}")
        self.first_appl_id = first_appl_id
        self._next_appl_id = first_appl_id
        self.include_octet3a = include_octet3a
        self._applications = {}
        self._connections = set()
        self._silent = silent
        self._piecemeal = None
        self.drop_count = 0
        self._relisten_at = None
        self._posted = []
        self._loop_ended = False
        self._wake_pending = False
        self._recorded = []
        self._next_msgno = 1
        self._next_plci_number = 1
        self.capi_port = None
        # [count, first, last] of the socket writes since the last written(), or None
        self._writes = None
        if piecemeal is not None:
            self.set_piecemeal(piecemeal)

    # -- life cycle ---------------------------------------------------------

    def start(self):
        self.capi_port = self._open_ports()
        self._start_serving(self._accept_capi, "line-simulator")
        self._say(f"* first application id {self.first_appl_id}")
        return self

    @property
    def served_port(self):
        return self.capi_port

    # -- the API ------------------------------------------------------------

    def call(self, msn, caller, type_of_number="national", presentation="allowed", screening=1,
             octet3=None, octet3a=None, no_calling=False, no_called=False, plci=None, cip=16,
             msgno=None, appl=None):
        """Injects a CONNECT_IND; returns (plci, msgno, application ids)."""
        octets = calling_octets(type_of_number, presentation, screening, octet3, octet3a, self.include_octet3a)
        with self._lock:
            if plci is None:
                plci = self._next_plci_number << 8 | 0x01
                self._next_plci_number = self._next_plci_number % 0xFF + 1
            parameters = connect_ind_parameters(plci, msn, caller, cip, octets, no_called, no_calling)
            msgno, targets = self._indicate(CONNECT, parameters, msgno, appl)
        return plci, msgno, targets

    def info(self, address, info_number=0x8001, element=b"", msgno=None, appl=None):
        """Injects an INFO_IND; returns (msgno, application ids)."""
        with self._lock:
            return self._indicate(INFO, info_ind_parameters(address, info_number, element), msgno, appl)

    def hangup(self, plci, reason=0x3490, msgno=None, appl=None):
        """Injects a DISCONNECT_IND; returns (msgno, application ids)."""
        with self._lock:
            return self._indicate(DISCONNECT, disconnect_ind_parameters(plci, reason), msgno, appl)

    def inject(self, capi_message, appl=None):
        """Sends a whole CAPI message as it is; returns the application ids."""
        if len(capi_message) < HEADER_LENGTH:
            raise SimulatorError("a CAPI message has at least 8 bytes")
        with self._lock:
            targets = self._targets(appl, listening_only=False)
            for application in targets:
                self._send(application.connection, frame(capi_message))
            return [application.appl_id for application in targets]

    def burst(self, count, msn, caller_prefix, hangup=False, reason=0x3490, appl=None):
        """Injects count CONNECT_INDs in one go, each with its own PLCI and message number
        and the caller caller_prefix + 1, 2, ...; with hangup each is followed by its
        DISCONNECT_IND. Returns ([(plci, msgno, hangup msgno or None)], application ids)."""
        if not 1 <= count <= BURST_LIMIT:
            raise SimulatorError(f"count must be 1 to {BURST_LIMIT}")
        if not 0 <= reason <= 0xFFFF:
            raise SimulatorError("the reason must be 0 to 0xffff")
        digits(msn)
        if caller_prefix != "":
            digits(caller_prefix)
        octets = calling_octets(include_octet3a=self.include_octet3a)
        calls = []
        with self._lock:
            targets = self._targets(appl, listening_only=True)
            # Past 255 calls the PLCIs move on to the next controller, so that every one differs.
            start = self._next_plci_number - 1
            for index in range(count):
                serial = (start + index) % BURST_LIMIT
                plci = (serial % 255 + 1) << 8 | (serial // 255 + 1)
                parameters = connect_ind_parameters(plci, msn, f"{caller_prefix}{index + 1}", 16, octets)
                msgno = self._send_indication(targets, CONNECT, parameters)
                hangup_msgno = None
                if hangup:
                    hangup_msgno = self._send_indication(targets, DISCONNECT, disconnect_ind_parameters(plci, reason))
                calls.append((plci, msgno, hangup_msgno))
            self._next_plci_number = (start + count) % 255 + 1
        self._wake()
        self._say(f"> burst of {count} calls to {[a.appl_id for a in targets]}")
        return calls, [a.appl_id for a in targets]

    def oversize(self, length=8192, appl=None):
        """Sends one frame whose CAPI message is length bytes long: a CONNECT_IND header
        carrying that length, then filler. Returns the application ids."""
        if not HEADER_LENGTH <= length <= 0xFFFF:
            raise SimulatorError(f"length must be {HEADER_LENGTH} to 65535")
        with self._lock:
            targets = self._targets(appl, listening_only=False)
            msgno = self._take_msgno()
            filler = bytes([OVERSIZE_FILLER]) * (length - HEADER_LENGTH)
            for application in targets:
                self._send(application.connection, frame(message(application.appl_id, CONNECT, IND, msgno, filler)))
        self._say(f"> oversized frame of {length} bytes to {[a.appl_id for a in targets]}")
        return [a.appl_id for a in targets]

    @property
    def silent(self):
        with self._lock:
            return self._silent

    def set_silent(self, on):
        """While silent, nothing the applications send is answered (registrations are
        not taken up either); their messages are still recorded."""
        with self._lock:
            self._silent = bool(on)
        self._say(f"* silent {'on' if on else 'off'}")

    @property
    def piecemeal(self):
        """(delay, parts, registration answers too) or None."""
        with self._lock:
            return self._piecemeal

    def set_piecemeal(self, delay, parts=2, registration=False):
        """Every frame sent from now on goes out in parts pieces: the first at once, each
        further one delay seconds after the one before; answers to registrations only
        with registration. delay None sends frames whole."""
        if delay is not None:
            if not 0 < delay <= 60:
                raise SimulatorError("the delay must be above 0 and at most 60 seconds")
            if not 2 <= parts <= 64:
                raise SimulatorError("parts must be 2 to 64")
        with self._lock:
            self._piecemeal = None if delay is None else (float(delay), parts, bool(registration))
        self._say(f"* piecemeal {'off' if delay is None else f'{delay} s, {parts} parts'}")

    def drop(self, down=0.0):
        """Closes every CAPI connection at once and forgets the applications; with down
        > 0 the CAPI port refuses connections for that many seconds, then listens again
        on the same port. Returns (connections closed, forgotten application ids)."""
        if not 0 <= down <= 3600:
            raise SimulatorError("down must be 0 to 3600 seconds")
        return self._in_loop(lambda: self._drop(down))

    def sent(self):
        with self._lock:
            return list(self._recorded)

    def clear(self):
        with self._lock:
            self._recorded.clear()

    def wait_sent(self, count, timeout):
        """True when at least count messages have been recorded within timeout seconds."""
        return self._wait_until(lambda: len(self._recorded) >= count, timeout, true_after_stop=True)

    def written(self, timeout=30.0):
        """Waits until every queued frame is written; returns (writes, first, last): the
        socket writes since the last call and the CLOCK_MONOTONIC nanoseconds at which the
        first and the last of them began (None without writes), and starts counting anew."""
        if not self._wait_until(lambda: all(not c.outgoing for c in self._connections), timeout):
            raise SimulatorError("frames still waiting to be written")
        with self._lock:
            writes, self._writes = self._writes, None
        return tuple(writes) if writes else (0, None, None)

    def applications(self):
        """(appl id, listening) for each registered application."""
        with self._lock:
            return [(a.appl_id, a.listening) for a in sorted(self._applications.values(), key=lambda a: a.appl_id)]

    def wait_for_applications(self, count, timeout, listening=False):
        """True when at least count applications are registered (and listening) within
        timeout seconds. A drop forgets the applications, so after one only those
        registered anew count."""
        return self._wait_until(
            lambda: len([a for a in self._applications.values() if a.listening or not listening]) >= count, timeout)

    # -- control commands -----------------------------------------------------

    def _commands(self):
        return {
            "call": self._command_call,
            "info": self._command_info,
            "hangup": self._command_hangup,
            "raw": self._command_raw,
            "sent": self._command_sent,
            "clear": self._command_clear,
            "wait-sent": self._command_wait_sent,
            "clients": self._command_clients,
            "wait-registered": self._command_wait_registered,
            "burst": self._command_burst,
            "oversize": self._command_oversize,
            "silent": self._command_silent,
            "drop": self._command_drop,
            "piecemeal": self._command_piecemeal,
            "written": self._command_written,
            "help": self._command_help,
        }

    def _command_call(self, arguments):
        parser = self._parser("call")
        parser.add_argument("msn")
        parser.add_argument("caller")
        parser.add_argument("--type", default="national", choices=sorted(TYPES_OF_NUMBER))
        parser.add_argument("--presentation", default="allowed", choices=sorted(PRESENTATIONS))
        parser.add_argument("--screening", type=parse_number, default=1)
        parser.add_argument("--octet3", type=parse_number)
        parser.add_argument("--octet3a")
        parser.add_argument("--no-calling", action="store_true")
        parser.add_argument("--no-called", action="store_true")
        parser.add_argument("--plci", type=parse_number)
        parser.add_argument("--cip", type=parse_number, default=16)
        parser.add_argument("--msgno", type=parse_number)
        parser.add_argument("--appl", type=parse_number)
        options = parser.parse_args(arguments)
        octet3a = options.octet3a
        if octet3a is not None and octet3a != "none":
            octet3a = parse_number(octet3a)
        plci, msgno, targets = self.call(options.msn, options.caller, options.type, options.presentation,
                                         options.screening, options.octet3, octet3a, options.no_calling,
                                         options.no_called, options.plci, options.cip, options.msgno, options.appl)
        return [f"ok plci=0x{plci:04x} msgno={msgno} appl={','.join(map(str, targets))}"]

    def _command_info(self, arguments):
        parser = self._parser("info")
        parser.add_argument("address", type=parse_number)
        parser.add_argument("--number", type=parse_number, default=0x8001)
        parser.add_argument("--element", default="")
        parser.add_argument("--msgno", type=parse_number)
        parser.add_argument("--appl", type=parse_number)
        options = parser.parse_args(arguments)
        element = parse_hex(options.element)
        msgno, targets = self.info(options.address, options.number, element, options.msgno, options.appl)
        return [f"ok msgno={msgno} appl={','.join(map(str, targets))}"]

    def _command_hangup(self, arguments):
        parser = self._parser("hangup")
        parser.add_argument("plci", type=parse_number)
        parser.add_argument("reason", type=parse_number, nargs="?", default=0x3490)
        parser.add_argument("--msgno", type=parse_number)
        parser.add_argument("--appl", type=parse_number)
        options = parser.parse_args(arguments)
        msgno, targets = self.hangup(options.plci, options.reason, options.msgno, options.appl)
        return [f"ok msgno={msgno} appl={','.join(map(str, targets))}"]

    def _command_raw(self, arguments):
        parser = self._parser("raw")
        parser.add_argument("message")
        parser.add_argument("--appl", type=parse_number)
        options = parser.parse_args(arguments)
        targets = self.inject(parse_hex(options.message), options.appl)
        return [f"ok appl={','.join(map(str, targets))}"]

    def _command_sent(self, arguments):
        if arguments:
            raise SimulatorError("sent takes no arguments")
        recorded = self.sent()
        return [m.hex() for m in recorded] + [f"ok {len(recorded)}"]

    def _command_written(self, arguments):
        parser = self._parser("written")
        parser.add_argument("timeout", type=parse_seconds, nargs="?", default=30.0)
        options = parser.parse_args(arguments)
        writes, first, last = self.written(options.timeout)
        return [f"ok writes={writes}" + ("" if first is None else f" first={first} last={last}")]

    def _command_clear(self, arguments):
        if arguments:
            raise SimulatorError("clear takes no arguments")
        self.clear()
        return ["ok"]

    def _command_wait_sent(self, arguments):
        if len(arguments) != 2:
            raise SimulatorError("usage: wait-sent <count> <timeout seconds>")
        count = parse_number(arguments[0])
        timeout = parse_seconds(arguments[1])
        if self.wait_sent(count, timeout):
            return [f"ok {len(self.sent())}"]
        return [f"error timeout {len(self.sent())}"]

    def _command_clients(self, arguments):
        if arguments:
            raise SimulatorError("clients takes no arguments")
        applications = self.applications()
        lines = [f"{appl_id} {'listening' if listening else 'registered'}" for appl_id, listening in applications]
        return lines + [f"ok {len(applications)}"]

    def _command_wait_registered(self, arguments):
        parser = self._parser("wait-registered")
        parser.add_argument("count", type=parse_number)
        parser.add_argument("timeout", type=parse_seconds)
        parser.add_argument("--listening", action="store_true")
        options = parser.parse_args(arguments)
        ready = self.wait_for_applications(options.count, options.timeout, options.listening)
        count = len([a for a in self.applications() if a[1] or not options.listening])
        return [f"{'ok' if ready else 'error timeout'} {count}"]

    def _command_burst(self, arguments):
        parser = self._parser("burst")
        parser.add_argument("count", type=parse_number)
        parser.add_argument("msn")
        parser.add_argument("caller_prefix")
        parser.add_argument("--hangup", action="store_true")
        parser.add_argument("--reason", type=parse_number, default=0x3490)
        parser.add_argument("--appl", type=parse_number)
        options = parser.parse_args(arguments)
        calls, targets = self.burst(options.count, options.msn, options.caller_prefix, options.hangup,
                                    options.reason, options.appl)
        lines = [f"0x{plci:04x} {msgno}" + ("" if hangup_msgno is None else f" {hangup_msgno}")
                 for plci, msgno, hangup_msgno in calls]
        return lines + [f"ok count={len(calls)} appl={','.join(map(str, targets))}"]

    def _command_oversize(self, arguments):
        parser = self._parser("oversize")
        parser.add_argument("--length", type=parse_number, default=8192)
        parser.add_argument("--appl", type=parse_number)
        options = parser.parse_args(arguments)
        targets = self.oversize(options.length, options.appl)
        return [f"ok appl={','.join(map(str, targets))}"]

    def _command_silent(self, arguments):
        if len(arguments) != 1 or arguments[0] not in ("on", "off"):
            raise SimulatorError("usage: silent on|off")
        self.set_silent(arguments[0] == "on")
        return ["ok"]

    def _command_drop(self, arguments):
        parser = self._parser("drop")
        parser.add_argument("--down", type=parse_seconds, default=0.0)
        options = parser.parse_args(arguments)
        closed, forgotten = self.drop(options.down)
        return [f"ok closed={closed} appl={','.join(map(str, forgotten))} drops={self.drop_count}"]

    def _command_piecemeal(self, arguments):
        if arguments == ["off"]:
            self.set_piecemeal(None)
            return ["ok"]
        parser = self._parser("piecemeal")
        parser.add_argument("delay", type=parse_seconds)
        parser.add_argument("--parts", type=parse_number, default=2)
        parser.add_argument("--registration", action="store_true")
        options = parser.parse_args(arguments)
        self.set_piecemeal(options.delay, options.parts, options.registration)
        return ["ok"]

    # -- internals ----------------------------------------------------------

    def _targets(self, appl, listening_only):
        if appl is not None:
            application = self._applications.get(appl)
            if application is None:
                raise SimulatorError(f"no application {appl}")
            return [application]
        targets = [a for a in self._applications.values() if a.listening or not listening_only]
        if not targets:
            raise SimulatorError("no listening application" if listening_only else "no application")
        return sorted(targets, key=lambda a: a.appl_id)

    def _take_msgno(self):
        msgno = self._next_msgno
        self._next_msgno = self._next_msgno % 0xFFFF + 1
        return msgno

    def _send_indication(self, targets, command, parameters, msgno=None):
        if msgno is None:
            msgno = self._take_msgno()
        for application in targets:
            self._send(application.connection, frame(message(application.appl_id, command, IND, msgno, parameters)))
        return msgno

    def _indicate(self, command, parameters, msgno, appl):
        targets = self._targets(appl, listening_only=True)
        msgno = self._send_indication(targets, command, parameters, msgno)
        self._say(f"> command 0x{command:02x} IND msgno={msgno} to {[a.appl_id for a in targets]}")
        return msgno, [a.appl_id for a in targets]

    def _send(self, connection, data, registration=False):
        """Queues a frame; the serving thread writes it out, so that a client that does
        not read never holds up the simulator."""
        with self._lock:
            if connection.closed:
                return
            if self._piecemeal is None or (registration and not self._piecemeal[2]):
                self._queue(connection, 0, data)
            else:
                delay, parts, _ = self._piecemeal
                parts = min(parts, len(data))
                now = time.monotonic()
                bounds = [len(data) * part // parts for part in range(parts + 1)]
                for part in range(parts):
                    self._queue(connection, 0 if part == 0 else now + part * delay, data[bounds[part]:bounds[part + 1]])
        self._wake()

    @staticmethod
    def _queue(connection, due, data):
        # Frames due at once share a buffer, so that a burst goes out in few system calls.
        last = connection.outgoing[-1] if connection.outgoing else None
        if due == 0 and last is not None and last[0] == 0 and len(last[1]) < 65536:
            last[1] += data
        else:
            connection.outgoing.append([due, bytearray(data)])

    def _wake(self):
        """Makes the serving thread look at its queues and timers again."""
        if threading.current_thread() is self._thread:
            return
        with self._lock:
            if self._wake_pending or self._wake_writer is None:
                return
            self._wake_pending = True
        try:
            self._wake_writer.send(b"x")
        except OSError:
            pass

    def _in_loop(self, work):
        """Runs work in the serving thread and returns its result."""
        if threading.current_thread() is self._thread:
            return work()
        done = threading.Event()
        outcome = {}
        with self._lock:
            if self._thread is None or self._loop_ended or self._stopping:
                raise SimulatorError("the simulator is not running")
            self._posted.append((work, done, outcome))
        self._wake()
        done.wait()
        if "error" in outcome:
            raise outcome["error"]
        return outcome["result"]

    def _serve(self):
        try:
            while not self._stopping:
                events = self._selector.select(self._select_timeout())
                for key, mask in events:
                    if self._stopping:
                        break
                    if key.fileobj is self._wake_reader:
                        self._drain_wake()
                        continue
                    try:
                        key.data(key, mask)
                    except Exception as error:  # one bad connection must not stop the line
                        self._say(f"! {error!r}")
                if not self._stopping:
                    try:
                        self._run_due()
                    except Exception as error:  # nor must one bad queue or timer
                        self._say(f"! {error!r}")
        finally:
            with self._lock:
                connections = list(self._connections)
            for connection in connections:
                # What a command has already answered "ok" to goes out as far as the socket
                # takes it without waiting.
                try:
                    self._flush(connection)
                except Exception as error:
                    self._say(f"! {error!r}")
            with self._lock:
                self._loop_ended = True
                posted, self._posted = self._posted, []
                for connection in self._connections:
                    connection.closed = True
                self._connections.clear()
                self._applications.clear()
                self._lock.notify_all()
            for _, done, outcome in posted:
                outcome["error"] = SimulatorError("the simulator stopped")
                done.set()
            for key in list(self._selector.get_map().values()):
                if key.fileobj is not self._wake_reader:
                    key.fileobj.close()
            self._selector.close()

    def _drain_wake(self):
        # Emptied before the flag is cleared: a wake-up that comes in between finds the flag
        # still set and its work is seen by the _run_due() that follows this.
        try:
            while self._wake_reader.recv(4096):
                pass
        except OSError:
            pass
        with self._lock:
            self._wake_pending = False

    def _select_timeout(self):
        now = time.monotonic()
        times = [] if self._relisten_at is None else [self._relisten_at]
        with self._lock:
            if self._posted:
                return 0
            for connection in self._connections:
                if connection.outgoing and not connection.writing:
                    times.append(connection.outgoing[0][0])
        if not times:
            return None
        return max(0.0, min(times) - now)

    def _run_due(self):
        with self._lock:
            posted, self._posted = self._posted, []
        for work, done, outcome in posted:
            try:
                outcome["result"] = work()
            except Exception as error:
                outcome["error"] = error
            done.set()
        if self._relisten_at is not None and time.monotonic() >= self._relisten_at:
            self._listen_again()
        with self._lock:
            waiting = [c for c in self._connections if c.outgoing and not c.writing]
        for connection in waiting:
            self._flush(connection)

    def _flush(self, connection):
        now = time.monotonic()
        with self._lock:
            while connection.outgoing and not connection.closed:
                due, data = connection.outgoing[0]
                if due > now:
                    break
                try:
                    began = time.monotonic_ns()
                    written = connection.sock.send(data)
                    if written > 0:
                        self._note_write(began)
                except BlockingIOError:
                    written = 0
                except OSError as error:
                    self._say(f"! send failed: {error}")
                    self._close_capi(connection)
                    return
                if written < len(data):
                    del data[:written]
                    self._watch_writing(connection, True)
                    return
                connection.outgoing.popleft()
            self._watch_writing(connection, False)
            self._lock.notify_all()

    def _note_write(self, began):
        if self._writes is None:
            self._writes = [1, began, began]
        else:
            self._writes[0] += 1
            self._writes[2] = began

    def _watch_writing(self, connection, on):
        if connection.writing == on or connection.closed:
            return
        connection.writing = on
        events = selectors.EVENT_READ | (selectors.EVENT_WRITE if on else 0)
        self._selector.modify(connection.sock, events, self._selector.get_key(connection.sock).data)

    def _drop(self, down):
        """In the serving thread: every connection closed, the port closed for down seconds."""
        with self._lock:
            connections = list(self._connections)
            forgotten = sorted(self._applications)
            self.drop_count += 1
        for connection in connections:
            try:
                connection.sock.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            self._close_capi(connection)
        if down > 0:
            if self._listener is not None:
                self._selector.unregister(self._listener)
                self._listener.close()
                self._listener = None
            self._relisten_at = time.monotonic() + down
        self._say(f"* dropped {len(connections)} connections, applications {forgotten}"
                  + (f"; port closed for {down} s" if down > 0 else ""))
        return len(connections), forgotten

    def _listen_again(self):
        try:
            self._listener = self._listen(self.capi_port)
        except OSError as error:
            self._say(f"! cannot listen again on {self.capi_port}: {error}; trying again")
            self._relisten_at = time.monotonic() + 0.2
            return
        self._relisten_at = None
        self._selector.register(self._listener, selectors.EVENT_READ, self._accept_capi)
        self._say(f"* listening again on {self.host}:{self.capi_port}")

    def _accept_capi(self, key, mask):
        try:
            sock, _ = key.fileobj.accept()
        except (BlockingIOError, ConnectionAbortedError):
            return
        sock.setblocking(False)
        connection = _Connection(sock)
        with self._lock:
            self._connections.add(connection)
        self._selector.register(sock, selectors.EVENT_READ, lambda k, m: self._capi_event(connection, m))

    def _capi_event(self, connection, mask):
        try:
            if mask & selectors.EVENT_WRITE:
                self._flush(connection)
            if mask & selectors.EVENT_READ and not connection.closed:
                self._read_capi(connection)
        except Exception:
            # A connection the simulator no longer understands is closed rather than
            # left half-served.
            if not connection.closed:
                self._close_capi(connection)
            raise

    def _close_capi(self, connection):
        with self._lock:
            if connection.closed:
                return
            connection.closed = True
            connection.outgoing.clear()
            self._connections.discard(connection)
            application = connection.application
            if application is not None and self._applications.get(application.appl_id) is application:
                del self._applications[application.appl_id]
                self._say(f"- application {application.appl_id} gone")
            self._lock.notify_all()
        self._selector.unregister(connection.sock)
        connection.sock.close()

    def _read_capi(self, connection):
        try:
            data = connection.sock.recv(65536)
        except BlockingIOError:
            return
        except OSError:
            data = b""
        if not data:
            self._close_capi(connection)
            return
        connection.buffer += data
        while len(connection.buffer) >= 3:
            if connection.buffer[0] != FRAME_TYPE:
                self._say(f"! unexpected frame type 0x{connection.buffer[0]:02x}; closing")
                self._close_capi(connection)
                return
            (length,) = struct.unpack_from("<H", connection.buffer, 1)
            if len(connection.buffer) < 3 + length:
                break
            capi_message = connection.buffer[3:3 + length]
            connection.buffer = connection.buffer[3 + length:]
            if not self._handle(connection, capi_message):
                self._close_capi(connection)
                return

    def _handle(self, connection, capi_message):
        """Handles one message from the library; False closes the connection."""
        if len(capi_message) < HEADER_LENGTH:
            self._say(f"! short message {capi_message.hex()}")
            return True
        _, appl_id, command, subcommand, msgno = struct.unpack_from("<HHBBH", capi_message)
        if command == REGISTRATION and subcommand == REQ:
            # Parameter length 9 asks for a registration, 3 with function 1 ends it.
            if len(capi_message) > 11 and capi_message[10] == 3 and capi_message[11] == 1:
                self._say(f"- release of application {appl_id}")
                return False
            if connection.application is None:
                with self._lock:
                    if self._silent:
                        self._say("! registration left unanswered (silent)")
                        return True
                    application = _Application(self._next_appl_id, connection)
                    self._next_appl_id = self._next_appl_id % HIGHEST_APPL_ID + 1
                    self._applications[application.appl_id] = application
                    connection.application = application
                    self._lock.notify_all()
                    self._send(connection, registration_answer(application.appl_id), registration=True)
                self._say(f"+ application {application.appl_id} registered")
            return True
        if connection.application is None:
            self._say(f"! message before registration: {capi_message.hex()}")
            return True
        with self._lock:
            self._recorded.append(bytes(capi_message))
            self._lock.notify_all()
            silent = self._silent
        self._say(f"< {capi_message.hex()}")
        if silent:
            return True
        if subcommand == REQ and command == LISTEN:
            controller = struct.unpack_from("<I", capi_message.ljust(12, b"\0"), 8)[0]
            cip_mask = struct.unpack_from("<I", capi_message.ljust(20, b"\0"), 16)[0]
            with self._lock:
                connection.application.listening = cip_mask != 0
                self._lock.notify_all()
            self._send(connection, frame(message(appl_id, LISTEN, CONF, msgno, struct.pack("<IH", controller, 0))))
        elif subcommand == REQ and command == ALERT:
            plci = struct.unpack_from("<I", capi_message.ljust(12, b"\0"), 8)[0]
            self._send(connection, frame(message(appl_id, ALERT, CONF, msgno, struct.pack("<IH", plci, 0))))
        return True



def main(argv=None):
    parser = argparse.ArgumentParser(
        description=__doc__.split("\n\n")[0],
        epilog=__doc__.split("\n\n", 1)[1].split("Python use")[0],
        formatter_class=argparse.RawDescriptionHelpFormatter)
    add_common_arguments(parser, port=5031, control_port=5032,
                         port_help="CAPI-over-TCP port (default 5031, 0 for any free one)", console=False)
    parser.add_argument("--first-appl-id", type=int,
                        help=f"first application id handed out (1-{HIGHEST_APPL_ID}; default a random one from 2)")
    parser.add_argument("--omit-octet-3a", action="store_true",
                        help="send the caller's number without octet 3a (extension bit set in octet 3)")
    parser.add_argument("--silent", action="store_true", help="start silent (see the silent command)")
    parser.add_argument("--piecemeal", type=float, metavar="SECONDS",
                        help="send every frame in two parts, the second this much later "
                             "(answers to registrations whole; see the piecemeal command)")
    add_console_arguments(parser)
    options = parser.parse_args(argv)
    if options.first_appl_id is not None and not 1 <= options.first_appl_id <= HIGHEST_APPL_ID:
        parser.error(f"--first-appl-id must be 1 to {HIGHEST_APPL_ID}")

    def make():
        simulator = LineSimulator(options.host, options.port,
                                  None if options.control_port < 0 else options.control_port,
                                  options.first_appl_id, not options.omit_octet_3a,
                                  None if options.quiet else sys.stderr, options.silent, options.piecemeal)
        return simulator, options.interactive

    return run(make, "line simulator", "capi", error_name="line_simulator")


if __name__ == "__main__":
    sys.exit(main())
