# SPDX-License-Identifier: GPL-3.0-or-later
"""What the text-line call sources share: a TCP server on loopback that sends
lines of text to every connected client, can drop them all and stay away for a
while, records what clients send, and is controlled by a line-based text
protocol on a second port or on stdin.

All sockets belong to one thread; the API and the control connections hand
their work to it, so that a send never races with a close.
"""

import heapq
import os
import queue
import selectors
import socket
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from loopback import SimulatorError  # noqa: E402
from loopback_server import LoopbackServer, parse_hex, parse_number  # noqa: E402

# A client that sends this much without a line end is sending garbage: the
# bytes are recorded as one line and dropped.
MAX_LINE = 8192
MAX_RECEIVED = 1000
# A client that stops reading must not stall the others for longer than this.
SEND_TIMEOUT = 5.0
REOPEN_RETRY = 0.1

COMMON_COMMANDS = """\
  raw <text> [--hex] [--no-eol]   any line to every client as it is (--hex: the
                                  bytes given as hex; --no-eol: no line end)
  drop [--down S]                 close every client connection; with --down the
                                  port refuses connections for S seconds, then
                                  listens again on the same port
  clients                         one line "<n> <address> ready|starting" per
                                  client; "ok <count>"
  wait-clients <n> <timeout>      wait until at least n clients are ready;
                                  "ok <count>" or "error timeout <count>"
  received                        every line the clients sent, "<n> <text>",
                                  oldest first; "ok <count>"
  written                         "ok writes=N first=<ns> last=<ns>": the socket
                                  writes to clients since the last written, and
                                  when the first and the last of them began, in
                                  nanoseconds of the system's monotonic clock
                                  (CLOCK_MONOTONIC), for measuring what happens
                                  after a line leaves
  help                            this list
  quit                            stop the simulator
"""


def parse_seconds(text):
    try:
        value = float(text)
    except ValueError:
        raise SimulatorError(f"not a number: {text}") from None
    if not 0 <= value < 1e6:
        raise SimulatorError(f"out of range: {text}")
    return value


def printable(data):
    """Bytes from a client as one line of text for the control answer."""
    text = data.decode("utf-8", errors="backslashreplace")
    return "".join(c if c.isprintable() else repr(c)[1:-1] for c in text)


class Client:
    def __init__(self, number, sock, address):
        self.number = number
        self.sock = sock
        self.address = address
        self.buffer = b""
        self.ready = True
        # (bytes, stored) for a client that is still starting; stored marks a
        # line that a log sent at start-up will already hold
        self.pending = []


class TextServer(LoopbackServer):
    """start() opens the ports, stop() closes everything and ends all threads."""

    label = "text server"
    commands_help = COMMON_COMMANDS
    # False where a client has a start-up to go through before live lines reach it
    clients_start_ready = True

    def __init__(self, host="127.0.0.1", port=0, control_port=None, log=None, eol=b"\r\n"):
        super().__init__(host, port, control_port, log)
        self.eol = eol
        self._clients = {}
        self._next_client = 1
        self._received = []
        self._received_total = 0
        self._tasks = queue.SimpleQueue()
        self._timers = []
        self._timer_sequence = 0
        self._down_generation = 0
        # [count, first, last] of the socket writes since the last written(), or None
        self._writes = None
        self.port = None

    # -- life cycle ---------------------------------------------------------

    def start(self):
        try:
            self.port = self._open_ports()
        except PermissionError as error:
            raise SimulatorError(f"{error.strerror}: ports below 1024 need root, choose another with --port") \
                from None
        self._start_serving(self._accept_client, f"{self.label}-loop")
        return self

    @property
    def served_port(self):
        return self.port

    # -- the API ------------------------------------------------------------

    @property
    def listening(self):
        return self._call(lambda: self._listener is not None)

    def clients(self):
        """(number, "host:port", ready) for each connected client, oldest first."""
        with self._lock:
            return [(c.number, f"{c.address[0]}:{c.address[1]}", c.ready) for c in self._clients.values()]

    def wait_for_clients(self, count, timeout):
        """True when at least count clients are connected and ready within timeout seconds."""
        return self._wait_until(lambda: sum(1 for c in self._clients.values() if c.ready) >= count, timeout)

    def received(self):
        """(client number, bytes without the line end) for each line the clients sent."""
        with self._lock:
            return list(self._received)

    def wait_received(self, count, timeout):
        """True when at least count lines have arrived from clients within timeout seconds."""
        return self._wait_until(lambda: self._received_total >= count, timeout, true_after_stop=True)

    def raw(self, data, eol=True):
        """Sends text or bytes to every client as they are; returns the number of clients."""
        if isinstance(data, str):
            data = data.encode("utf-8")
        return self._call(self._broadcast_bytes, bytes(data) + (self.eol if eol else b""))

    def drop(self, down=0):
        """Closes every client connection. With down > 0 the port refuses connections for
        that many seconds and then listens again on the same port. Returns the number of
        clients dropped; the listener is closed when it returns."""
        if down < 0:
            raise SimulatorError("down time must not be negative")
        return self._call(self._drop, down)

    def written(self):
        """(writes, first, last): the socket writes to clients since the last call and the
        CLOCK_MONOTONIC nanoseconds at which the first and the last of them began (None
        without writes); counting starts anew."""
        def take():
            writes, self._writes = self._writes, None
            return tuple(writes) if writes else (0, None, None)

        return self._call(take)

    # -- for the simulators ---------------------------------------------------

    def broadcast(self, line):
        """Sends one line (without line end) to every client; returns the number of clients."""
        return self._call(self._broadcast_bytes, line.encode("utf-8") + self.eol)

    def _client_connected(self, client):
        """Runs in the loop when a client has connected."""

    def _client_line(self, client, line):
        """Runs in the loop for each line a client sends (bytes, no line end)."""

    def _send(self, client, data):
        """Runs in the loop; False when the client had to be closed."""
        try:
            began = time.monotonic_ns()
            client.sock.sendall(data)
            if self._writes is None:
                self._writes = [1, began, began]
            else:
                self._writes[0] += 1
                self._writes[2] = began
            return True
        except OSError as error:
            self._say(f"! client {client.number}: send failed: {error}")
            self._close_client(client)
            return False

    def _send_line(self, client, line):
        return self._send(client, line.encode("utf-8") + self.eol)

    def _set_ready(self, client, log_sent=False):
        """Runs in the loop: sends what waited for the client (less the stored lines
        when it got the log) and counts it as ready."""
        if client.number not in self._clients:
            return
        pending, client.pending = client.pending, []
        for data, stored in pending:
            if stored and log_sent:
                continue
            if not self._send(client, data):
                return
        with self._lock:
            client.ready = True
            self._lock.notify_all()

    def _schedule(self, delay, function, *arguments):
        """Runs in the loop: calls function(*arguments) in the loop after delay seconds."""
        self._timer_sequence += 1
        heapq.heappush(self._timers, (time.monotonic() + delay, self._timer_sequence, function, arguments))

    # -- control commands -----------------------------------------------------

    def _commands(self):
        return {
            "raw": self._command_raw,
            "drop": self._command_drop,
            "clients": self._command_clients,
            "wait-clients": self._command_wait_clients,
            "received": self._command_received,
            "written": self._command_written,
            "help": self._command_help,
        }

    def _command_raw(self, arguments):
        parser = self._parser("raw")
        parser.add_argument("text")
        parser.add_argument("--hex", action="store_true")
        parser.add_argument("--no-eol", action="store_true")
        options = parser.parse_args(arguments)
        data = options.text
        if options.hex:
            data = parse_hex(options.text)
        return [f"ok clients={self.raw(data, eol=not options.no_eol)}"]

    def _command_drop(self, arguments):
        parser = self._parser("drop")
        parser.add_argument("--down", type=parse_seconds, default=0)
        options = parser.parse_args(arguments)
        return [f"ok dropped={self.drop(options.down)}"]

    def _command_clients(self, arguments):
        if arguments:
            raise SimulatorError("clients takes no arguments")
        clients = self.clients()
        lines = [f"{number} {address} {'ready' if ready else 'starting'}" for number, address, ready in clients]
        return lines + [f"ok {len(clients)}"]

    def _command_wait_clients(self, arguments):
        if len(arguments) != 2:
            raise SimulatorError("usage: wait-clients <count> <timeout seconds>")
        count = parse_number(arguments[0])
        timeout = parse_seconds(arguments[1])
        ready = self.wait_for_clients(count, timeout)
        have = sum(1 for _, _, is_ready in self.clients() if is_ready)
        return [f"ok {have}"] if ready else [f"error timeout {have}"]

    def _command_received(self, arguments):
        if arguments:
            raise SimulatorError("received takes no arguments")
        lines = self.received()
        return [f"{number} {printable(data)}" for number, data in lines] + [f"ok {len(lines)}"]

    def _command_written(self, arguments):
        if arguments:
            raise SimulatorError("written takes no arguments")
        writes, first, last = self.written()
        return [f"ok writes={writes}" + ("" if first is None else f" first={first} last={last}")]

    # -- the loop ---------------------------------------------------------------

    def _call(self, function, *arguments):
        """Runs function in the loop thread and returns its result or raises its error."""
        if threading.current_thread() is self._thread:
            return function(*arguments)
        with self._lock:
            if self._thread is None or self._stopping:
                raise SimulatorError("the simulator is not running")
        outcome = {}
        done = threading.Event()
        self._tasks.put((function, arguments, outcome, done))
        self._wake()
        while not done.wait(0.1):
            if not self._thread.is_alive():
                raise SimulatorError("the simulator has stopped")
        if "error" in outcome:
            raise outcome["error"]
        return outcome.get("result")

    def _wake(self):
        try:
            self._wake_writer.send(b"x")
        except OSError:
            pass

    def _drain_wake(self, key):
        try:
            while self._wake_reader.recv(4096):
                pass
        except (BlockingIOError, InterruptedError):
            pass

    def _serve(self):
        try:
            while not self._stopping:
                timeout = None
                if self._timers:
                    timeout = max(0.0, self._timers[0][0] - time.monotonic())
                for key, _ in self._selector.select(timeout):
                    if self._stopping:
                        break
                    try:
                        key.data(key)
                    except Exception as error:  # one bad connection must not stop the others
                        self._say(f"! {error!r}")
                self._run_tasks()
                self._run_timers()
        finally:
            for client in list(self._clients.values()):
                self._close_client(client)
            for key in list(self._selector.get_map().values()):
                if key.fileobj is not self._wake_reader:
                    key.fileobj.close()
            self._selector.close()
            self._listener = None
            self._run_tasks()

    def _run_tasks(self):
        while True:
            try:
                function, arguments, outcome, done = self._tasks.get_nowait()
            except queue.Empty:
                return
            try:
                if self._stopping:
                    raise SimulatorError("the simulator has stopped")
                outcome["result"] = function(*arguments)
            except Exception as error:
                outcome["error"] = error
            done.set()

    def _run_timers(self):
        while self._timers and self._timers[0][0] <= time.monotonic() and not self._stopping:
            _, _, function, arguments = heapq.heappop(self._timers)
            try:
                function(*arguments)
            except Exception as error:
                self._say(f"! {error!r}")

    def _broadcast_bytes(self, data, stored=False):
        clients = list(self._clients.values())
        for client in clients:
            if client.ready:
                self._send(client, data)
            else:
                client.pending.append((data, stored))
        shown = printable(data.rstrip(b"\r\n"))
        self._say(f"> {shown} (to {len(clients)})")
        return len(clients)

    def _accept_client(self, key):
        try:
            sock, address = key.fileobj.accept()
        except OSError:
            return
        sock.settimeout(SEND_TIMEOUT)
        with self._lock:
            client = Client(self._next_client, sock, address)
            client.ready = self.clients_start_ready
            self._next_client += 1
            self._clients[client.number] = client
            self._lock.notify_all()
        self._selector.register(sock, selectors.EVENT_READ, lambda k: self._read_client(client))
        self._say(f"+ client {client.number} from {address[0]}:{address[1]}")
        self._client_connected(client)

    def _close_client(self, client):
        with self._lock:
            if self._clients.pop(client.number, None) is None:
                return
            self._lock.notify_all()
        try:
            self._selector.unregister(client.sock)
        except (KeyError, ValueError):
            pass
        client.sock.close()
        self._say(f"- client {client.number} gone")

    def _read_client(self, client):
        try:
            data = client.sock.recv(65536)
        except (BlockingIOError, InterruptedError, socket.timeout):
            return
        except OSError:
            data = b""
        if not data:
            if client.buffer:
                self._record(client, client.buffer)  # the last line had no line end
            self._close_client(client)
            return
        client.buffer += data
        while client.number in self._clients:
            end = client.buffer.find(b"\n")
            if end < 0:
                if len(client.buffer) > MAX_LINE:
                    line, client.buffer = client.buffer, b""
                    self._record(client, line)
                break
            line, client.buffer = client.buffer[:end].rstrip(b"\r"), client.buffer[end + 1:]
            self._record(client, line)
            self._client_line(client, line)

    def _record(self, client, line):
        with self._lock:
            self._received.append((client.number, line))
            del self._received[:-MAX_RECEIVED]
            self._received_total += 1
            self._lock.notify_all()
        self._say(f"< client {client.number}: {printable(line)}")

    def _drop(self, down):
        clients = list(self._clients.values())
        for client in clients:
            self._close_client(client)
        if down > 0:
            self._down_generation += 1
            if self._listener is not None:
                self._selector.unregister(self._listener)
                self._listener.close()
                self._listener = None
            self._schedule(down, self._reopen, self._down_generation)
            self._say(f"! dropped {len(clients)} clients, port {self.port} closed for {down:g} s")
        else:
            self._say(f"! dropped {len(clients)} clients")
        return len(clients)

    def _reopen(self, generation):
        if generation != self._down_generation or self._listener is not None:
            return
        try:
            self._listener = self._listen(self.port)
        except OSError as error:
            self._say(f"! port {self.port} not free again yet: {error}")
            self._schedule(REOPEN_RETRY, self._reopen, generation)
            return
        self._selector.register(self._listener, selectors.EVENT_READ, self._accept_client)
        self._say(f"! port {self.port} open again")
