#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Simulated NCID caller-id server for Fernpult: a TCP server on loopback.

It speaks like ncidd, the Network Caller ID server (port 3333). Sources: the
NCID API documentation (NCID-API.md, API 1.5 of 2016 and API 1.12 of 2022)
and, for servers before NCID 1.0, the files NCID-PROTOCOL and
NCID-DataFormats (2008/2009). Every line ends with CR LF (the server appends
CR LF to each line it sends; clients must accept CR and LF alike).

Start-up, as a current server sends it to every new client:

    200 Server: <name> (<package>) <version>      who the server is
    210 API: 1.12 Feature Set 1 2                 API version and feature sets
        (the server now waits a moment for the client's "HELLO: IDENT: <text>"
        and "HELLO: CMD: no_log" / "HELLO: CMD: send_log" lines)
    then one of
      251 Call log not sent                       (sending the log is off, or
                                                  the client said no_log; the
                                                  text may go on, e.g. ": <path>")
      252 Call log empty
      253 No Call log                             (no log file)
      254 Start of call log, the log lines, 250 End of call log
    OPT: <option>                                 zero or more, informational
    300 End of connection startup

254 is documented only since 2019, and the documentation's own example shows
it just before 250, so a client should not rely on it. Older API texts write
"210 API 1.0 Feature Set 1 2 3 4" (no colon) and name the last line "300 End
of server startup" as well. Before NCID 1.0 the server sent only the 200 line
("200 Network CallerID Server Version 0.60"), the log lines and, only if it
sent a log, "300 End of call log" (written "300 end of call log" in
NCID-DataFormats); --legacy sends that start-up. A client should go by the
three-digit code and the label before ":", never by the words after them.

Log lines repeat the stored call lines with "LOG" added to their label:
"CID: *DATE*..." is replayed as "CIDLOG: *DATE*...", likewise HUPLOG:, OUTLOG:,
BLKLOG:, WIDLOG:, PIDLOG:, ENDLOG:, MSGLOG:, NOTLOG:; a stored line without a
label is replayed as "LOG: <line>".

Call lines (fields are "*LABEL*value" pairs; the order of the pairs may change
and unknown pairs must be skipped; newer servers add FNMBR, NTYPE, CTRY, LOCA,
CARI):

    CID: *DATE*mmddyyyy*TIME*hhmm*LINE*<lineid>*NMBR*<number>*MESG*<hex or NONE>*NAME*<name>*
        incoming call. HUP: (blacklisted call hung up by the server), BLK:
        (blocked), WID: (call waiting), OUT: (outgoing), PID: (smartphone)
        have the same layout. DATE may be ddmmyyyy where the telco sends it so.
    CIDINFO: *LINE*<lineid>*RING*<n>*TIME*hh:mm:ss*
        n > 0 ring count, 0 ringing stopped (modem), -1 ended without pickup,
        -2 ended after pickup, -3 busy, -4 automatic hangup done
    END: *HTYPE*CANCEL|BYE*DATE*mmddyyyy*TIME*hhmm*SCALL*mm/dd/yyyy hh:mm:ss*ECALL*mm/dd/yyyy hh:mm:ss*CTYPE*IN|OUT*LINE*<lineid>*NMBR*<number>*NAME*<name>*
        end of a call a gateway reported (CANCEL: not answered, BYE: ended
        after answer); the server sends CIDINFO with RING -1 or -2 first
    MSG: <text>                  a server alert, free text
    MSG: <text> ***DATE*...*TIME*...*NAME*...*NMBR*...*LINE*...*MTYPE*...*
                                 a message with field pairs; NOT: (smartphone
                                 notice) has the same layout

NMBR is a number, or PRIVATE, ANONYMOUS or OUT-OF-AREA (withheld; the
server turns a modem's P, A, O into these), or NO-NUMBER / "-" when unknown.
LINE is the line id, "-" (the server default) or NO-LINE when there is none.
NAME is NO NAME or "-" when unknown, MESG is NONE when empty. Lines whose
label starts with "+" come from forwarding gateways and are for servers only.

Control: a line-based text protocol on a second loopback port, or on stdin with
--interactive. Each command is answered by zero or more data lines and then one
line that starts with "ok" or "error".

COMMANDS
Python use (for tests):

    with NcidSimulator(port=0, log_entries=2) as server:
        ...  # connect to server.port, read up to "300 End of connection startup"
        server.wait_for_clients(1, 5.0)
        server.cid("0301234567", name="MUSTERMANN")
        server.end("0301234567", answered=True)
"""

import argparse
import datetime
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from loopback import SimulatorError  # noqa: E402
from loopback_server import add_common_arguments, parse_number, run  # noqa: E402
from text_server import COMMON_COMMANDS, TextServer  # noqa: E402

COMMANDS = """\
  cid <number> [--name N] [--line L] [--mesg M] [--type T]
                                  incoming call: "CID: ..." (T: CID, HUP, BLK,
                                  WID, OUT or PID; default CID); stored in the
                                  call log; "ok clients=K"
  ring <count> [--line L]         "CIDINFO: ..." with that ring count
  end <number> [--name N] [--line L] [--answered] [--outgoing]
                                  end of call: CIDINFO with RING -1 (or -2 when
                                  answered), then "END: *HTYPE*CANCEL|BYE..."
                                  (start time and name from the call's cid)
  burst <count> <number-prefix> [--name N] [--line L]
                                  count incoming calls at once, in one write, from
                                  the prefix and a running number from 1; stored
                                  in the call log; "ok count=N clients=K"
  msg <text>                      server alert "MSG: <text>"
  log                             the stored call log, one line each; "ok <count>"
  log-add <count>                 store that many made-up calls in the log
  log-clear                       empty the call log
""" + COMMON_COMMANDS
__doc__ = __doc__.replace("COMMANDS\n", COMMANDS + "\n")

GREETING = "200 Server: ncid_simulator (Fernpult) 1.0"
API_LINE = "210 API: 1.12 Feature Set 1 2"
LEGACY_GREETING = "200 Network CallerID Server Version 0.60"
LOG_NOT_SENT = "251 Call log not sent"
LOG_EMPTY = "252 Call log empty"
LOG_START = "254 Start of call log"
LOG_END = "250 End of call log"
LEGACY_LOG_END = "300 End of call log"
OPTIONS = ("OPT: country: DE",)
STARTUP_END = "300 End of connection startup"
CALL_TYPES = ("CID", "HUP", "BLK", "WID", "OUT", "PID")
DEFAULT_LINE = "-"
DEFAULT_NAME = "NO NAME"
DEFAULT_MESG = "NONE"
HELLO_WAIT = 0.2


def field(value):
    text = str(value)
    if any(c in text for c in "*\r\n"):
        raise SimulatorError(f"a field must not hold '*' or a line end: {text!r}")
    return text


def call_line(label, number, name, line, mesg, when):
    return (f"{label}: *DATE*{when:%m%d%Y}*TIME*{when:%H%M}*LINE*{field(line)}*NMBR*{field(number)}"
            f"*MESG*{field(mesg)}*NAME*{field(name)}*")


def log_line(stored):
    """How the server replays a stored line: "LOG" added to its label."""
    label, separator, rest = stored.partition(": ")
    if separator and label and " " not in label and "*" not in label:
        return f"{label}LOG: {rest}"
    return f"LOG: {stored}"


def made_up_entries(count, now=None):
    """count stored incoming calls, one an hour, the last an hour ago; the k-th
    (from 1) is from 030100000k, named ANRUFER k."""
    now = now or datetime.datetime.now()
    return [call_line("CID", f"0301{k:06d}", f"ANRUFER {k}", DEFAULT_LINE, DEFAULT_MESG,
                      now - datetime.timedelta(hours=count + 1 - k)) for k in range(1, count + 1)]


class NcidSimulator(TextServer):
    label = "ncid"
    commands_help = COMMANDS
    clients_start_ready = False

    def __init__(self, host="127.0.0.1", port=3333, control_port=None, log=None, log_entries=0, send_log=True,
                 legacy=False, hello_wait=HELLO_WAIT, eol=b"\r\n"):
        super().__init__(host, port, control_port, log, eol)
        self.send_log = send_log
        self.legacy = legacy
        self.hello_wait = hello_wait
        self._call_log = made_up_entries(log_entries)
        self._started = {}  # (number, line) -> (when the call line went out, name), for END

    # -- the API ------------------------------------------------------------

    def cid(self, number, name=DEFAULT_NAME, line=DEFAULT_LINE, mesg=DEFAULT_MESG, type="CID"):
        """An incoming call (or another call type of the same layout); returns the line sent."""
        if type not in CALL_TYPES:
            raise SimulatorError(f"unknown call type: {type}")
        now = datetime.datetime.now()
        text = call_line(type, number, name, line, mesg, now)
        with self._lock:
            self._started[(str(number), str(line))] = (now, name)
        self._store_and_send(text)
        return text

    def burst(self, calls, number_prefix, name=DEFAULT_NAME, line=DEFAULT_LINE):
        """calls incoming calls sent in one go, from number_prefix + 1, 2, ...; returns
        the number of clients."""
        if not 1 <= calls <= 100000:
            raise SimulatorError("count must be 1 to 100000")
        now = datetime.datetime.now()
        texts = [call_line("CID", f"{number_prefix}{index + 1}", name, line, DEFAULT_MESG, now)
                 for index in range(calls)]
        with self._lock:
            for index in range(calls):
                self._started[(f"{number_prefix}{index + 1}", str(line))] = (now, name)

        def store_and_send():
            with self._lock:
                self._call_log.extend(texts)
            return self._broadcast_bytes(b"".join(text.encode("utf-8") + self.eol for text in texts), stored=True)

        return self._call(store_and_send)

    def ring(self, count, line=DEFAULT_LINE):
        text = f"CIDINFO: *LINE*{field(line)}*RING*{int(count)}*TIME*{datetime.datetime.now():%H:%M:%S}*"
        self.broadcast(text)
        return text

    def end(self, number, name=None, line=DEFAULT_LINE, answered=False, outgoing=False):
        """End of a call as a gateway reports it: CIDINFO with RING -1 (not answered)
        or -2 (answered), then the END line; returns the END line. The start time and,
        unless given, the name come from the last call line for that number and line."""
        now = datetime.datetime.now()
        with self._lock:
            start, started_name = self._started.pop((str(number), str(line)), (now, DEFAULT_NAME))
        if name is None:
            name = started_name
        end_line = (f"END: *HTYPE*{'BYE' if answered else 'CANCEL'}*DATE*{now:%m%d%Y}*TIME*{now:%H%M}"
                    f"*SCALL*{start:%m/%d/%Y %H:%M:%S}*ECALL*{now:%m/%d/%Y %H:%M:%S}"
                    f"*CTYPE*{'OUT' if outgoing else 'IN'}*LINE*{field(line)}*NMBR*{field(number)}"
                    f"*NAME*{field(name)}*")
        self.ring(-2 if answered else -1, line)
        self._store_and_send(end_line)
        return end_line

    def msg(self, text):
        if any(c in text for c in "\r\n"):
            raise SimulatorError("a message must not hold a line end")
        line = f"MSG: {text}"
        self._store_and_send(line)
        return line

    def call_log(self):
        """The stored lines, as the server keeps them (labels without LOG)."""
        with self._lock:
            return list(self._call_log)

    def add_log_line(self, text):
        """Stores one line as it is (e.g. "CID: *DATE*...") for the next clients' start-up."""
        if any(c in text for c in "\r\n"):
            raise SimulatorError("a stored line must not hold a line end")
        with self._lock:
            self._call_log.append(text)

    def add_log_entries(self, count):
        with self._lock:
            self._call_log.extend(made_up_entries(count))

    def clear_log(self):
        with self._lock:
            self._call_log.clear()

    def _store_and_send(self, text):
        def store_and_send():
            # In the loop, so that a client starting right now gets the line
            # either in its log or live, never both and never neither.
            with self._lock:
                self._call_log.append(text)
            return self._broadcast_bytes(text.encode("utf-8") + self.eol, stored=True)

        return self._call(store_and_send)

    # -- a new client -----------------------------------------------------------

    def _client_connected(self, client):
        client.hello_open = not self.legacy
        client.send_log = self.send_log
        if self.legacy:
            if self._send_line(client, LEGACY_GREETING):
                self._finish_startup(client)
            return
        if self._send_line(client, GREETING) and self._send_line(client, API_LINE):
            self._schedule(self.hello_wait, self._finish_startup, client)

    def _client_line(self, client, line):
        text = line.decode("utf-8", errors="replace").strip()
        if getattr(client, "hello_open", False) and text.startswith("HELLO:"):
            command = text[len("HELLO:"):].strip()
            if command == "CMD: no_log":
                client.send_log = False
            elif command == "CMD: send_log":
                client.send_log = True
        elif text == "GOODBYE":
            self._close_client(client)

    def _finish_startup(self, client):
        if client.number not in self._clients:
            return
        client.hello_open = False
        with self._lock:
            stored = list(self._call_log)
        log_sent = self.legacy or client.send_log
        if self.legacy:
            lines = [log_line(s) for s in stored] + ([LEGACY_LOG_END] if stored else [])
        elif not client.send_log:
            lines = [LOG_NOT_SENT]
        elif not stored:
            lines = [LOG_EMPTY]
        else:
            lines = [LOG_START] + [log_line(s) for s in stored] + [LOG_END]
        if not self.legacy:
            lines += list(OPTIONS) + [STARTUP_END]
        data = b"".join(line.encode("utf-8") + self.eol for line in lines)
        if data and not self._send(client, data):
            return
        self._set_ready(client, log_sent)

    # -- control commands -----------------------------------------------------

    def _commands(self):
        commands = super()._commands()
        commands.update({
            "cid": self._command_cid,
            "ring": self._command_ring,
            "end": self._command_end,
            "msg": self._command_msg,
            "burst": self._command_burst,
            "log": self._command_log,
            "log-add": self._command_log_add,
            "log-clear": self._command_log_clear,
        })
        return commands

    def _command_cid(self, arguments):
        parser = self._parser("cid")
        parser.add_argument("number")
        parser.add_argument("--name", default=DEFAULT_NAME)
        parser.add_argument("--line", default=DEFAULT_LINE)
        parser.add_argument("--mesg", default=DEFAULT_MESG)
        parser.add_argument("--type", default="CID", choices=CALL_TYPES)
        options = parser.parse_args(arguments)
        self.cid(options.number, options.name, options.line, options.mesg, options.type)
        return [f"ok clients={len(self.clients())}"]

    def _command_burst(self, arguments):
        parser = self._parser("burst")
        parser.add_argument("count", type=parse_number)
        parser.add_argument("number_prefix")
        parser.add_argument("--name", default=DEFAULT_NAME)
        parser.add_argument("--line", default=DEFAULT_LINE)
        options = parser.parse_args(arguments)
        clients = self.burst(options.count, options.number_prefix, options.name, options.line)
        return [f"ok count={options.count} clients={clients}"]

    def _command_ring(self, arguments):
        parser = self._parser("ring")
        parser.add_argument("count", type=parse_number)
        parser.add_argument("--line", default=DEFAULT_LINE)
        options = parser.parse_args(arguments)
        self.ring(options.count, options.line)
        return [f"ok clients={len(self.clients())}"]

    def _command_end(self, arguments):
        parser = self._parser("end")
        parser.add_argument("number")
        parser.add_argument("--name")
        parser.add_argument("--line", default=DEFAULT_LINE)
        parser.add_argument("--answered", action="store_true")
        parser.add_argument("--outgoing", action="store_true")
        options = parser.parse_args(arguments)
        self.end(options.number, options.name, options.line, options.answered, options.outgoing)
        return [f"ok clients={len(self.clients())}"]

    def _command_msg(self, arguments):
        if not arguments:
            raise SimulatorError("usage: msg <text>")
        self.msg(" ".join(arguments))
        return [f"ok clients={len(self.clients())}"]

    def _command_log(self, arguments):
        if arguments:
            raise SimulatorError("log takes no arguments")
        stored = self.call_log()
        return stored + [f"ok {len(stored)}"]

    def _command_log_add(self, arguments):
        if len(arguments) != 1:
            raise SimulatorError("usage: log-add <count>")
        count = parse_number(arguments[0])
        if not 0 <= count <= 100000:
            raise SimulatorError("count must be 0 to 100000")
        self.add_log_entries(count)
        return [f"ok {len(self.call_log())}"]

    def _command_log_clear(self, arguments):
        if arguments:
            raise SimulatorError("log-clear takes no arguments")
        self.clear_log()
        return ["ok 0"]


def main(argv=None):
    parser = argparse.ArgumentParser(
        description=__doc__.split("\n\n")[0],
        epilog="Control: " + __doc__.split("\nControl: ", 1)[1].split("Python use")[0],
        formatter_class=argparse.RawDescriptionHelpFormatter)
    add_common_arguments(parser, port=3333, control_port=5034)
    parser.add_argument("--log-entries", type=int, default=0, metavar="N",
                        help="start with N made-up calls in the call log")
    parser.add_argument("--no-log", action="store_true",
                        help="do not send the call log (answer 251 Call log not sent)")
    parser.add_argument("--legacy", action="store_true", help="start-up as servers before NCID 1.0 sent it")
    parser.add_argument("--hello-wait", type=float, default=HELLO_WAIT, metavar="S",
                        help=f"how long to wait for a new client's HELLO lines (default {HELLO_WAIT})")
    options = parser.parse_args(argv)
    if not 0 <= options.log_entries <= 100000:
        parser.error("--log-entries must be 0 to 100000")
    if not 0 <= options.hello_wait <= 60:
        parser.error("--hello-wait must be 0 to 60 seconds")

    def make():
        simulator = NcidSimulator(options.host, options.port,
                                  None if options.control_port < 0 else options.control_port,
                                  None if options.quiet else sys.stderr, options.log_entries, not options.no_log,
                                  options.legacy, options.hello_wait)
        return simulator, options.interactive

    return run(make, "ncid simulator", "ncid")


if __name__ == "__main__":
    sys.exit(main())
