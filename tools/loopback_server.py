# SPDX-License-Identifier: GPL-3.0-or-later
"""What the socket simulators share: a server on a loopback port whose sockets
belong to one serving thread, woken through a socket pair, and a line-based
text protocol for control, on a second loopback port and on stdin.

Each command is answered by zero or more data lines and then one line that
starts with "ok" or "error".
"""

import argparse
import selectors
import shlex
import socket
import sys
import threading
import time

from loopback import SimulatorError, end_on_signals, require_loopback


class CommandParser(argparse.ArgumentParser):
    """Parses the arguments of one control command; a mistake is an answer, not an exit."""

    def error(self, message):
        raise SimulatorError(message)

    def exit(self, status=0, message=None):
        raise SimulatorError(message or "bad command")


def parse_number(text):
    try:
        return int(text, 0)
    except ValueError:
        raise SimulatorError(f"not a number: {text}") from None


def parse_hex(text):
    try:
        return bytes.fromhex(text)
    except ValueError:
        raise SimulatorError(f"not hex: {text}") from None


class LoopbackServer:
    """start() opens the ports and the serving thread, stop() closes everything and ends
    all threads. A subclass serves its port in _serve(), accepts on it in the callback it
    hands to _start_serving(), wakes the thread in _wake() and lists its commands in
    _commands()."""

    label = "loopback server"
    commands_help = ""
    # Errors a command can raise besides SimulatorError that mean a number did not fit.
    out_of_range_errors = ()

    def __init__(self, host, port, control_port, log):
        self.host = require_loopback(host)
        self._requested_port = port
        self._requested_control_port = control_port
        self._log = log
        self._lock = threading.Condition(threading.RLock())
        self._selector = None
        self._listener = None
        self._control_listener = None
        self._control_threads = []
        self._control_sockets = set()
        self._wake_reader = self._wake_writer = None
        self._thread = None
        self._stopping = False
        self.stopped = threading.Event()
        self.control_port = None

    # -- life cycle ---------------------------------------------------------

    def _open_ports(self):
        """Listens on the served port and, if asked for, the control port; returns the
        served port's number."""
        try:
            self._listener = self._listen(self._requested_port)
            if self._requested_control_port is not None:
                self._control_listener = self._listen(self._requested_control_port)
                self.control_port = self._control_listener.getsockname()[1]
        except OSError:
            for listener in (self._listener, self._control_listener):
                if listener is not None:
                    listener.close()
            raise
        return self._listener.getsockname()[1]

    def _start_serving(self, accept, thread_name):
        self._wake_reader, self._wake_writer = socket.socketpair()
        self._wake_reader.setblocking(False)
        self._wake_writer.setblocking(False)
        self._selector = selectors.DefaultSelector()
        self._selector.register(self._listener, selectors.EVENT_READ, accept)
        self._selector.register(self._wake_reader, selectors.EVENT_READ, self._drain_wake)
        if self._control_listener is not None:
            self._selector.register(self._control_listener, selectors.EVENT_READ, self._accept_control)
        self._thread = threading.Thread(target=self._serve, name=thread_name, daemon=True)
        self._thread.start()

    def _listen(self, port):
        family = socket.AF_INET6 if ":" in self.host else socket.AF_INET
        listener = socket.socket(family, socket.SOCK_STREAM)
        try:
            listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            listener.bind((self.host, port))
            listener.listen()
            # A connection that goes away between select and accept must not block the thread.
            listener.setblocking(False)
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

    def _say(self, text):
        if self._log is not None:
            print(text, file=self._log, flush=True)

    def _wait_until(self, condition, timeout, true_after_stop=False):
        """True when condition() holds within timeout seconds; condition runs under the
        lock and is checked again whenever the lock is notified. Once the server stops
        the answer is False, or with true_after_stop what condition() says then."""
        deadline = time.monotonic() + timeout
        with self._lock:
            while not self._stopping:
                if condition():
                    return True
                remaining = deadline - time.monotonic()
                if remaining <= 0:
                    return False
                self._lock.wait(remaining)
            return true_after_stop and condition()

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
        except self.out_of_range_errors as error:
            return [f"error out of range: {error}"], True

    def _commands(self):
        return {"help": self._command_help}

    @staticmethod
    def _parser(name):
        return CommandParser(prog=name, add_help=False)

    def _command_help(self, arguments):
        return self.commands_help.rstrip("\n").splitlines() + ["ok"]

    def _accept_control(self, key, mask=None):
        try:
            sock, _ = key.fileobj.accept()
        except OSError:
            return
        sock.setblocking(True)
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


def add_common_arguments(parser, port, control_port, port_help=None, console=True):
    """--host, --port and --control-port; with console also --interactive and --quiet."""
    if port_help is None:
        port_help = f"port for the clients (default {port}, 0 for any free one)"
    parser.add_argument("--host", default="127.0.0.1", help="loopback address to listen on (default 127.0.0.1)")
    parser.add_argument("--port", type=int, default=port, help=port_help)
    parser.add_argument("--control-port", type=int, default=control_port,
                        help=f"control port (default {control_port}, 0 for any free one, -1 for none)")
    if console:
        add_console_arguments(parser)


def add_console_arguments(parser):
    parser.add_argument("--interactive", "-i", action="store_true", help="read commands from stdin as well")
    parser.add_argument("--quiet", "-q", action="store_true", help="do not show the traffic on stderr")


def run(make_simulator, name, kind, error_name=None):
    """Starts the simulator made by make_simulator(), announces its ports on stdout as
    "<name>: <kind>=host:port control=host:port" and serves until quit, Ctrl-C or SIGTERM.
    A simulator that cannot start is reported on stderr after "<error_name>: "."""
    end_on_signals()
    try:
        simulator, interactive = make_simulator()
        simulator.start()
    except (SimulatorError, OSError) as error:
        print(f"{error_name or name}: {error}", file=sys.stderr)
        return 2
    try:
        control = "none" if simulator.control_port is None else f"{simulator.host}:{simulator.control_port}"
        print(f"{name}: {kind}={simulator.host}:{simulator.served_port} control={control}", flush=True)
        if interactive:
            threading.Thread(target=_read_commands, args=(simulator,), name=f"{simulator.label}-stdin",
                             daemon=True).start()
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
