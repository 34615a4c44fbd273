# SPDX-License-Identifier: GPL-3.0-or-later
"""What the simulator tests share: loading a tool from its file, the clients that
speak to a simulator's ports, waiting with a deadline and starting the tool as
a program."""

import importlib.util
import re
import socket
import struct
import subprocess
import sys
import time
from pathlib import Path

TOOLS = Path(__file__).resolve().parent.parent.parent / "tools"
TIMEOUT = 10


def load_tool(name):
    """The module tools/<name>.py and the path of its file."""
    script = TOOLS / f"{name}.py"
    location = importlib.util.spec_from_file_location(name, script)
    module = importlib.util.module_from_spec(location)
    sys.modules[name] = module
    location.loader.exec_module(module)
    return module, script


def wait_until(condition, timeout=TIMEOUT):
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError("condition not reached in time")
        time.sleep(0.02)


class LineClient:
    """A client of a text server: reads what it sends line by line."""

    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=TIMEOUT)
        self.buffer = b""

    def close(self):
        self.sock.close()

    def reset(self):
        """Vanishes with a reset instead of an orderly close."""
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        self.sock.close()

    def line(self):
        """The next line with its line end."""
        while b"\n" not in self.buffer:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise ConnectionError(f"closed, unfinished: {self.buffer!r}")
            self.buffer += chunk
        end = self.buffer.index(b"\n") + 1
        line, self.buffer = self.buffer[:end], self.buffer[end:]
        return line

    def lines_until(self, prefix):
        lines = [self.line()]
        while not lines[-1].startswith(prefix):
            lines.append(self.line())
        return lines

    def closed_by_peer(self):
        try:
            return self.buffer == b"" and self.sock.recv(1) == b""
        except ConnectionResetError:
            return True


def connect_until_accepted(port, timeout):
    deadline = time.monotonic() + timeout
    while True:
        try:
            return LineClient(port)
        except ConnectionRefusedError:
            if time.monotonic() > deadline:
                raise
            time.sleep(0.02)


class Control:
    """A connection to a simulator's control port."""

    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=TIMEOUT)
        self.stream = self.sock.makefile("rw", encoding="utf-8", newline="\n")

    def close(self):
        self.stream.close()
        self.sock.close()

    def __call__(self, line):
        """All answer lines; the last starts with ok or error."""
        self.stream.write(line + "\n")
        self.stream.flush()
        lines = []
        while True:
            answer = self.stream.readline()
            if not answer:
                raise ConnectionError("control connection closed")
            lines.append(answer.rstrip("\n"))
            if answer.startswith(("ok", "error")):
                return lines


class ProgramStarter:
    """For a TestCase that runs a simulator as a program: script is its file, announcement
    the pattern of its first line with the served port and the control port as groups."""

    script = None
    announcement = None

    def start(self, *arguments, stdin=subprocess.DEVNULL):
        process = subprocess.Popen([sys.executable, str(self.script), "--port", "0", "--control-port", "0",
                                    *arguments], stdin=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                   text=True)
        self.addCleanup(self.finish, process)
        announcement = process.stdout.readline()
        found = re.fullmatch(self.announcement, announcement)
        self.assertIsNotNone(found, announcement)
        return process, int(found.group(1)), int(found.group(2))

    @staticmethod
    def finish(process):
        if process.poll() is None:
            process.kill()
        process.communicate()
