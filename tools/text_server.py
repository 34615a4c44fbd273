"""What the text-line call sources share: a TCP server on loopback that sends
lines of text to every connected client, can drop them all and stay away for a
while, records what clients send, and is controlled by a line-based text
protocol on a second port or on stdin.

All sockets belong to one thread; the API and the control connections hand
their work to it, so that a send never races with a close.
"""

import argparse
import heapq
import os
import queue
import selectors
import shlex
import socket
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from loopback import SimulatorError, end_on_signals, require_loopback  # noqa: E402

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
  help                            this list
  quit                            stop the simulator
"""


class CommandParser(argparse.ArgumentParser):
    def error(self, message):
        raise SimulatorError(message)

    def exit(self, status=0, message=None):
        raise SimulatorError(message or "bad command")


def parse_number(text):
    try:
        return int(text, 0)
    except ValueError:
        raise SimulatorError(f"not a number: {text}") from None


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


class TextServer:
    """start() opens the ports, stop() closes everything and ends all threads."""

    label = "text server"
    commands_help = COMMON_COMMANDS
    # False where a client has a start-up to go through before live lines reach it
    clients_start_ready = True

    def __init__(self, host="127.0.0.1", port=0, control_port=None, log=None, eol=b"\r\n"):
        self.host = require_loopback(host)
        self._requested_port = port
        self._requested_control_port = control_port
        self._log = log
        self.eol = eol
        self._lock = threading.Condition(threading.RLock())
        self._clients = {}
        self._next_client = 1
        self._received = []
        self._received_total = 0
        self._tasks = queue.SimpleQueue()
        self._timers = []
        self._timer_sequence = 0
        self._down_generation = 0
        self._selector = None
        self._listener = None
        self._control_listener = None
        self._control_threads = []
        self._control_sockets = set()
        self._wake_reader = self._wake_writer = None
        self._thread = None
        self._stopping = False
        self.stopped = threading.Event()
        self.port = None
        self.control_port = None

    # -- life cycle ---------------------------------------------------------

    def start(self):
        try:
            self._listener = self._listen(self._requested_port)
            self.port = self._listener.getsockname()[1]
            if self._requested_control_port is not None:
                self._control_listener = self._listen(self._requested_control_port)
                self.control_port = self._control_listener.getsockname()[1]
        except OSError as error:
            for listener in (self._listener, self._control_listener):
                if listener is not None:
                    listener.close()
            if isinstance(error, PermissionError):
                raise SimulatorError(f"{error.strerror}: ports below 1024 need root, choose another with --port") \
                    from None
            raise
        self._wake_reader, self._wake_writer = socket.socketpair()
        self._wake_reader.setblocking(False)
        self._selector = selectors.DefaultSelector()
        self._selector.register(self._listener, selectors.EVENT_READ, self._accept_client)
        self._selector.register(self._wake_reader, selectors.EVENT_READ, self._drain_wake)
        if self._control_listener is not None:
            self._selector.register(self._control_listener, selectors.EVENT_READ, self._accept_control)
        self._thread = threading.Thread(target=self._serve, name=f"{self.label}-loop", daemon=True)
        self._thread.start()
        return self

    def _listen(self, port):
        family = socket.AF_INET6 if ":" in self.host else socket.AF_INET
        listener = socket.socket(family, socket.SOCK_STREAM)
        try:
            listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            listener.bind((self.host, port))
            listener.listen()
        except OSError:
            listener.close()
            raise
        return listener

    def stop(self):
        with self._lock:
            if self._stopping:
                return
            self._stopping = True
            self._lock.notify_all()
        if self._thread is None:
            self.stopped.set()
            return
        self._wake()
        if self._thread is not threading.current_thread():
            self._thread.join(5)
        with self._lock:
            control_sockets = list(self._control_sockets)
        for sock in control_sockets:
            try:
                sock.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
        for thread in self._control_threads:
            if thread is not threading.current_thread():
                thread.join(5)
        self._wake_reader.close()
        self._wake_writer.close()
        self.stopped.set()

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()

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
        deadline = time.monotonic() + timeout
        with self._lock:
            while not self._stopping:
                if sum(1 for c in self._clients.values() if c.ready) >= count:
                    return True
                remaining = deadline - time.monotonic()
                if remaining <= 0:
                    return False
                self._lock.wait(remaining)
            return False

    def received(self):
        """(client number, bytes without the line end) for each line the clients sent."""
        with self._lock:
            return list(self._received)

    def wait_received(self, count, timeout):
        """True when at least count lines have arrived from clients within timeout seconds."""
        deadline = time.monotonic() + timeout
        with self._lock:
            while self._received_total < count and not self._stopping:
                remaining = deadline - time.monotonic()
                if remaining <= 0:
                    break
                self._lock.wait(remaining)
            return self._received_total >= count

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
            client.sock.sendall(data)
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

    def _say(self, text):
        if self._log is not None:
            print(text, file=self._log, flush=True)

    # -- control commands -----------------------------------------------------

    def execute(self, line):
        """Runs one control command; returns (answer lines, keep going)."""
        try:
            words = shlex.split(line)
        except ValueError as error:
            return [f"error {error}"], True
        if not words:
            return [], True
        command, arguments = words[0].lower(), words[1:]
        try:
            if command == "quit":
                return ["ok bye"], False
            handler = self._commands().get(command)
            if handler is None:
                raise SimulatorError(f"unknown command: {command} (try help)")
            return handler(arguments), True
        except SimulatorError as error:
            return [f"error {str(error).strip()}"], True

    def _commands(self):
        return {
            "raw": self._command_raw,
            "drop": self._command_drop,
            "clients": self._command_clients,
            "wait-clients": self._command_wait_clients,
            "received": self._command_received,
            "help": self._command_help,
        }

    @staticmethod
    def _parser(name):
        return CommandParser(prog=name, add_help=False)

    def _command_raw(self, arguments):
        parser = self._parser("raw")
        parser.add_argument("text")
        parser.add_argument("--hex", action="store_true")
        parser.add_argument("--no-eol", action="store_true")
        options = parser.parse_args(arguments)
        data = options.text
        if options.hex:
            try:
                data = bytes.fromhex(options.text)
            except ValueError:
                raise SimulatorError(f"not hex: {options.text}") from None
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

    def _command_help(self, arguments):
        return self.commands_help.rstrip("\n").splitlines() + ["ok"]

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

    def _accept_control(self, key):
        try:
            sock, _ = key.fileobj.accept()
        except OSError:
            return
        with self._lock:
            if self._stopping:
                sock.close()
                return
            self._control_sockets.add(sock)
        thread = threading.Thread(target=self._serve_control, args=(sock,), name=f"{self.label}-control",
                                  daemon=True)
        self._control_threads.append(thread)
        thread.start()

    def _serve_control(self, sock):
        keep_going = True
        try:
            with sock, sock.makefile("rw", encoding="utf-8", errors="replace", newline="\n") as stream:
                for line in stream:
                    answer, keep_going = self.execute(line.strip())
                    for answer_line in answer:
                        stream.write(answer_line + "\n")
                    stream.flush()
                    if not keep_going:
                        break
        except (OSError, ValueError):
            pass
        finally:
            with self._lock:
                self._control_sockets.discard(sock)
        if not keep_going:
            threading.Thread(target=self.stop, name=f"{self.label}-stop", daemon=True).start()


def add_common_arguments(parser, port, control_port):
    parser.add_argument("--host", default="127.0.0.1", help="loopback address to listen on (default 127.0.0.1)")
    parser.add_argument("--port", type=int, default=port, help=f"port for the clients (default {port}, 0 for any "
                        "free one)")
    parser.add_argument("--control-port", type=int, default=control_port,
                        help=f"control port (default {control_port}, 0 for any free one, -1 for none)")
    parser.add_argument("--interactive", "-i", action="store_true", help="read commands from stdin as well")
    parser.add_argument("--quiet", "-q", action="store_true", help="do not show the traffic on stderr")


def run(make_simulator, name, kind):
    """Starts the simulator made by make_simulator(), announces its ports on stdout as
    "<name>: <kind>=host:port control=host:port" and serves until quit, Ctrl-C or SIGTERM."""
    end_on_signals()
    try:
        simulator, interactive = make_simulator()
        simulator.start()
    except (SimulatorError, OSError) as error:
        print(f"{name}: {error}", file=sys.stderr)
        return 2
    try:
        control = "none" if simulator.control_port is None else f"{simulator.host}:{simulator.control_port}"
        print(f"{name}: {kind}={simulator.host}:{simulator.port} control={control}", flush=True)
        if interactive:
            threading.Thread(target=_read_commands, args=(simulator,), name="stdin", daemon=True).start()
        while not simulator.stopped.wait(0.2):
            pass
    except KeyboardInterrupt:
        pass
    finally:
        simulator.stop()
    return 0


def _read_commands(simulator):
    for line in sys.stdin:
        answer, keep_going = simulator.execute(line.strip())
        for answer_line in answer:
            print(answer_line, flush=True)
        if not keep_going:
            break
    simulator.stop()
