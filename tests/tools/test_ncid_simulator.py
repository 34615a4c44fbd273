# SPDX-License-Identifier: GPL-3.0-or-later
import datetime
import re
import signal
import subprocess
import sys
import threading
import time
import unittest

from simulator_helpers import TIMEOUT, Control, LineClient, connect_until_accepted, load_tool

ncid_simulator, SCRIPT = load_tool("ncid_simulator")
SimulatorError = ncid_simulator.SimulatorError

GREETING = b"200 Server: ncid_simulator (Fernpult) 1.0\r\n"
API = b"210 API: 1.12 Feature Set 1 2\r\n"
TAIL = [b"OPT: country: DE\r\n", b"300 End of connection startup\r\n"]
# A start-up window long enough for a test to act in it even on a busy machine.
LONG_WAIT = 1.0


def as_log(line):
    """A live line as the start-up replays it."""
    label, rest = line.split(": ", 1)
    return f"{label}LOG: {rest}\r\n".encode()


def made_up(k):
    return (rb"CIDLOG: \*DATE\*\d{8}\*TIME\*\d{4}\*LINE\*-\*NMBR\*0301%06d\*MESG\*NONE\*NAME\*ANRUFER %d\*\r\n"
            % (k, k))


class Server(unittest.TestCase):
    def server(self, **options):
        options.setdefault("hello_wait", 0)
        server = ncid_simulator.NcidSimulator(port=0, control_port=0, **options).start()
        self.addCleanup(server.stop)
        return server

    def client(self, server):
        client = LineClient(server.port)
        self.addCleanup(client.close)
        return client

    def started_client(self, server):
        client = self.client(server)
        client.lines_until(b"300 ")
        return client

    def assert_now(self, date_text, time_text, date_format="%m%d%Y", time_format="%H%M"):
        stamp = datetime.datetime.strptime(f"{date_text} {time_text}", f"{date_format} {time_format}")
        self.assertLess(abs((datetime.datetime.now() - stamp).total_seconds()), 120, "not the local time")

    def test_new_client_gets_greeting_then_call_log_then_end_markers(self):
        server = self.server(log_entries=2)
        live = server.cid("0301234567", name="MUSTERMANN", line="POTS")
        server.msg("Testnachricht")
        client = self.client(server)
        lines = client.lines_until(b"300 ")
        self.assertEqual(lines[:3], [GREETING, API, b"254 Start of call log\r\n"])
        self.assertRegex(lines[3], made_up(1))
        self.assertRegex(lines[4], made_up(2))
        self.assertEqual(lines[5:], [as_log(live), b"MSGLOG: Testnachricht\r\n", b"250 End of call log\r\n"] + TAIL)
        self.assertTrue(server.wait_for_clients(1, TIMEOUT))

    def test_start_up_variants(self):
        entry = "CID: *DATE*01022026*TIME*0930*LINE*-*NMBR*0891234*MESG*NONE*NAME*NO NAME*"
        cases = [
            ("empty log", dict(), [], [GREETING, API, b"252 Call log empty\r\n"] + TAIL),
            ("log switched off", dict(send_log=False, log_entries=1), [],
             [GREETING, API, b"251 Call log not sent\r\n"] + TAIL),
            ("client asks for no log", dict(log_entries=1, hello_wait=LONG_WAIT),
             [b"HELLO: IDENT: client Fernpult 1.7\r\n", b"HELLO: CMD: no_log\r\n"],
             [GREETING, API, b"251 Call log not sent\r\n"] + TAIL),
            ("client asks for the log", dict(send_log=False, hello_wait=LONG_WAIT, stored=[entry]),
             [b"HELLO: CMD: send_log\r\n"],
             [GREETING, API, b"254 Start of call log\r\n", as_log(entry), b"250 End of call log\r\n"] + TAIL),
            ("legacy server", dict(legacy=True, stored=[entry]), [],
             [b"200 Network CallerID Server Version 0.60\r\n", as_log(entry), b"300 End of call log\r\n"]),
            ("legacy server, empty log", dict(legacy=True), [],
             [b"200 Network CallerID Server Version 0.60\r\n"]),
        ]
        for name, options, hello, expected in cases:
            with self.subTest(name):
                stored = options.pop("stored", [])
                server = self.server(**options)
                for line in stored:
                    server.add_log_line(line)
                client = self.client(server)
                lines = [client.line()]
                if lines[0] == GREETING:
                    lines.append(client.line())
                    client.sock.sendall(b"".join(hello))
                while len(lines) < len(expected):
                    lines.append(client.line())
                self.assertEqual(lines, expected)
                self.assertTrue(server.wait_for_clients(1, TIMEOUT))
                server.raw("live")
                self.assertEqual(client.line(), b"live\r\n")
                self.assertEqual([data for _, data in server.received()], [line.rstrip(b"\r\n") for line in hello])

    def test_call_lines_have_the_protocol_layout(self):
        server = self.server()
        client = self.started_client(server)
        number = rb"(\d{8})\*TIME\*(\d{4})"
        cases = [
            (lambda s: s.cid("0301234567", name="ERIKA MUSTERMANN", line="POTS", mesg="0A1B"),
             [rb"CID: \*DATE\*" + number + rb"\*LINE\*POTS\*NMBR\*0301234567\*MESG\*0A1B\*NAME\*ERIKA MUSTERMANN\*"]),
            (lambda s: s.cid("PRIVATE"),
             [rb"CID: \*DATE\*" + number + rb"\*LINE\*-\*NMBR\*PRIVATE\*MESG\*NONE\*NAME\*NO NAME\*"]),
            (lambda s: s.cid("0891234", type="HUP"),
             [rb"HUP: \*DATE\*" + number + rb"\*LINE\*-\*NMBR\*0891234\*MESG\*NONE\*NAME\*NO NAME\*"]),
            (lambda s: s.ring(3, line="POTS"), [rb"CIDINFO: \*LINE\*POTS\*RING\*3\*TIME\*(\d\d:\d\d:\d\d)\*"]),
            (lambda s: s.end("0301234567", line="POTS"),
             [rb"CIDINFO: \*LINE\*POTS\*RING\*-1\*TIME\*(\d\d:\d\d:\d\d)\*",
              rb"END: \*HTYPE\*CANCEL\*DATE\*" + number + rb"\*SCALL\*(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d)"
              rb"\*ECALL\*(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d)\*CTYPE\*IN\*LINE\*POTS\*NMBR\*0301234567"
              rb"\*NAME\*ERIKA MUSTERMANN\*"]),
            (lambda s: s.end("0891234", answered=True, outgoing=True),
             [rb"CIDINFO: \*LINE\*-\*RING\*-2\*TIME\*(\d\d:\d\d:\d\d)\*",
              rb"END: \*HTYPE\*BYE\*DATE\*" + number + rb"\*SCALL\*(.+)\*ECALL\*(.+)\*CTYPE\*OUT\*LINE\*-"
              rb"\*NMBR\*0891234\*NAME\*NO NAME\*"]),
            (lambda s: s.msg("Anrufbeantworter voll"), [rb"MSG: Anrufbeantworter voll"]),
        ]
        for action, patterns in cases:
            with self.subTest(patterns[0][:20]):
                action(server)
                for pattern in patterns:
                    found = re.fullmatch(pattern + rb"\r\n", client.line())
                    self.assertIsNotNone(found, pattern)
                    if pattern.startswith((b"CID", b"HUP", b"END")) and b"CIDINFO" not in pattern:
                        self.assert_now(found.group(1).decode(), found.group(2).decode())
                    if pattern.startswith(b"END") and b"CANCEL" in pattern:
                        scall, ecall = found.group(3).decode(), found.group(4).decode()
                        self.assertLessEqual(scall, ecall)
                        self.assert_now(*scall.split(), date_format="%m/%d/%Y", time_format="%H:%M:%S")
        self.assertEqual(server.call_log()[-1], "MSG: Anrufbeantworter voll")
        self.assertEqual([line.split(":")[0] for line in server.call_log()], ["CID", "CID", "HUP", "END", "END", "MSG"])

    def test_fields_that_would_break_the_line_are_refused(self):
        server = self.server()
        for action in (lambda s: s.cid("030*1"), lambda s: s.cid("0301", name="A\r\nB"), lambda s: s.cid("1", type="X"),
                       lambda s: s.ring(1, line="*"), lambda s: s.msg("zwei\nZeilen")):
            with self.subTest(action), self.assertRaises(SimulatorError):
                action(server)
        self.assertEqual(server.call_log(), [])

    def test_live_lines_reach_every_client_and_later_ones_in_the_log(self):
        server = self.server()
        first, second = self.started_client(server), self.started_client(server)
        self.assertTrue(server.wait_for_clients(2, TIMEOUT))
        live = server.cid("0301234567", name="MUSTERMANN")
        self.assertEqual(first.line(), live.encode() + b"\r\n")
        self.assertEqual(second.line(), live.encode() + b"\r\n")
        end = server.end("0301234567", name="MUSTERMANN", answered=True)
        for client in (first, second):
            self.assertRegex(client.line(), rb"^CIDINFO: \*LINE\*-\*RING\*-2\*")
            self.assertEqual(client.line(), end.encode() + b"\r\n")
        third = self.client(server)
        self.assertEqual(third.lines_until(b"300 ")[2:5], [b"254 Start of call log\r\n", as_log(live), as_log(end)])

    def test_a_call_during_start_up_comes_once_after_the_end_marker(self):
        cases = [
            ("log sent", [], lambda log: self.assertIn(b"CIDLOG: ", b"".join(log))),
            ("no log", [b"HELLO: CMD: no_log\r\n"], lambda log: self.assertNotIn(b"CIDLOG: ", b"".join(log))),
        ]
        for name, hello, check_log in cases:
            with self.subTest(name):
                server = self.server(hello_wait=LONG_WAIT)
                client = self.client(server)
                self.assertEqual([client.line(), client.line()], [GREETING, API])
                client.sock.sendall(b"".join(hello))
                self.assertEqual([ready for _, _, ready in server.clients()], [False])
                server.ring(1)
                live = server.cid("0301234567")
                server.raw("MARKE")
                start_up = client.lines_until(b"300 ")
                check_log(start_up)
                after = [client.line()]
                while after[-1] != b"MARKE\r\n":
                    after.append(client.line())
                self.assertRegex(after[0], rb"^CIDINFO: \*LINE\*-\*RING\*1\*")
                everything = b"".join(start_up + after)
                self.assertEqual(everything.count(live[len("CID: "):].encode()), 1, everything)

    def test_drop_with_down_time_refuses_then_accepts_on_the_same_port(self):
        server = self.server(log_entries=1)
        control = Control(server.control_port)
        self.addCleanup(control.close)
        client = self.started_client(server)
        self.assertEqual(control("wait-clients 1 5"), ["ok 1"])
        port = server.port
        self.assertEqual(control("drop --down 0.5"), ["ok dropped=1"])
        self.assertTrue(client.closed_by_peer())
        with self.assertRaises(ConnectionRefusedError):
            LineClient(port).close()
        self.assertEqual(control("clients"), ["ok 0"])
        again = connect_until_accepted(port, TIMEOUT)
        self.addCleanup(again.close)
        self.assertEqual(again.lines_until(b"300 ")[:3], [GREETING, API, b"254 Start of call log\r\n"])

    def test_clients_that_send_garbage_or_leave_do_not_disturb_the_others(self):
        server = self.server()
        steady, rude, polite = (self.started_client(server) for _ in range(3))
        self.assertTrue(server.wait_for_clients(3, TIMEOUT))
        rude.sock.sendall(b"\xff\xfe\x00HELLO: CMD: no_log\r\n" + b"y" * 9000)
        polite.sock.sendall(b"GOODBYE\r\n")
        self.assertTrue(polite.closed_by_peer())
        rude.close()
        deadline = time.monotonic() + TIMEOUT
        while len(server.clients()) > 1 and time.monotonic() < deadline:
            time.sleep(0.02)
        self.assertEqual(len(server.clients()), 1)
        live = server.cid("0301")
        self.assertEqual(steady.line(), live.encode() + b"\r\n")
        received = [data for _, data in server.received()]
        self.assertIn(b"GOODBYE", received)
        self.assertIn(b"\xff\xfe\x00HELLO: CMD: no_log", received)
        # A line longer than the simulator takes is recorded in pieces, however it arrived.
        self.assertEqual(b"".join(data for data in received if data.startswith(b"y")), b"y" * 9000)

    def test_control_commands(self):
        server = self.server()
        client = self.started_client(server)
        control = Control(server.control_port)
        self.addCleanup(control.close)
        self.assertEqual(control("wait-clients 1 5"), ["ok 1"])
        cases = [
            ("cid 0301234567 --name 'ERIKA M' --line POTS --mesg 0A", rb"CID: \*DATE\*\d{8}\*TIME\*\d{4}\*LINE\*POTS"
                                                                      rb"\*NMBR\*0301234567\*MESG\*0A\*NAME\*ERIKA M\*"),
            ("cid ANONYMOUS --type WID", rb"WID: \*DATE\*\d{8}\*TIME\*\d{4}\*LINE\*-\*NMBR\*ANONYMOUS\*MESG\*NONE"
                                         rb"\*NAME\*NO NAME\*"),
            ("ring 2 --line ISDN", rb"CIDINFO: \*LINE\*ISDN\*RING\*2\*TIME\*\d\d:\d\d:\d\d\*"),
            ("ring 0", rb"CIDINFO: \*LINE\*-\*RING\*0\*TIME\*\d\d:\d\d:\d\d\*"),
            ("msg Server meldet sich", rb"MSG: Server meldet sich"),
            ("raw 'CID: kaputt'", rb"CID: kaputt"),
        ]
        for command, pattern in cases:
            with self.subTest(command):
                self.assertEqual(control(command), ["ok clients=1"])
                self.assertRegex(client.line(), b"^" + pattern + rb"\r\n$")
        self.assertEqual(control("end 0301234567 --line POTS --answered"), ["ok clients=1"])
        self.assertRegex(client.line(), rb"^CIDINFO: \*LINE\*POTS\*RING\*-2\*")
        self.assertRegex(client.line(), rb"^END: \*HTYPE\*BYE\*.*\*NMBR\*0301234567\*NAME\*ERIKA M\*\r\n$")
        log = control("log")
        self.assertEqual(log[-1], "ok 4")
        self.assertEqual([line.split(":")[0] for line in log[:-1]], ["CID", "WID", "MSG", "END"])
        self.assertEqual(control("log-add 3"), ["ok 7"])
        self.assertRegex(control("log")[6], r"^CID: \*DATE\*\d{8}\*TIME\*\d{4}\*LINE\*-\*NMBR\*0301000003\*MESG\*NONE"
                                            r"\*NAME\*ANRUFER 3\*$")
        self.assertEqual(control("log-clear"), ["ok 0"])
        self.assertEqual(control("log"), ["ok 0"])
        for command in ("dial 1", "cid", "cid 1 --type XYZ", "cid 03*1", "ring", "ring x", "end", "msg",
                        "log now", "log-add", "log-add -1", "log-clear x", "drop --down x", "received x"):
            with self.subTest(command):
                answer = control(command)
                self.assertEqual(len(answer), 1)
                self.assertTrue(answer[0].startswith("error "), answer)
        self.assertEqual(control("help")[-1], "ok")

    def test_burst_sends_and_logs_every_call_and_written_tells_when(self):
        server = self.server()
        client = self.started_client(server)
        control = Control(server.control_port)
        self.addCleanup(control.close)
        self.assertEqual(control("wait-clients 1 5"), ["ok 1"])
        control("written")
        before = time.monotonic_ns()
        self.assertEqual(control("burst 3 0301 --line ISDN"), ["ok count=3 clients=1"])
        for index in range(3):
            self.assertRegex(client.line(), rb"^CID: \*DATE\*\d{8}\*TIME\*\d{4}\*LINE\*ISDN\*NMBR\*0301%d\*" % (index + 1))
        self.assertEqual(control("log")[-1], "ok 3")
        found = re.fullmatch(r"ok writes=(\d+) first=(\d+) last=(\d+)", control("written")[0])
        self.assertIsNotNone(found)
        writes, first, last = (int(value) for value in found.groups())
        self.assertGreaterEqual(writes, 1)
        self.assertTrue(before <= first <= last <= time.monotonic_ns())
        self.assertEqual(control("written"), ["ok writes=0"])
        self.assertTrue(control("burst 0 0301")[0].startswith("error "))

    def test_stop_ends_every_thread_and_connection(self):
        before = set(threading.enumerate())
        server = ncid_simulator.NcidSimulator(port=0, control_port=0, hello_wait=LONG_WAIT).start()
        starting = LineClient(server.port)
        self.addCleanup(starting.close)
        control = Control(server.control_port)
        self.addCleanup(control.close)
        self.assertEqual(starting.line(), GREETING)
        server.stop()
        self.assertEqual([t for t in threading.enumerate() if t not in before and t.is_alive()], [])
        starting.line()
        self.assertTrue(starting.closed_by_peer())
        with self.assertRaises(SimulatorError):
            server.cid("0301")


class Program(unittest.TestCase):
    def test_options_and_interactive_commands(self):
        process = subprocess.Popen([sys.executable, str(SCRIPT), "--port", "0", "--control-port", "-1",
                                    "--log-entries", "1", "--hello-wait", "0", "--interactive"],
                                   stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.addCleanup(lambda: (process.poll() is None and process.kill(), process.communicate()))
        found = re.fullmatch(r"ncid simulator: ncid=127\.0\.0\.1:(\d+) control=none\n", process.stdout.readline())
        self.assertIsNotNone(found)
        client = LineClient(int(found.group(1)))
        self.addCleanup(client.close)
        self.assertRegex(client.lines_until(b"300 ")[3], made_up(1))
        process.stdin.write("wait-clients 1 5\ncid 0301234567 --name TEST\nquit\n")
        process.stdin.flush()
        self.assertRegex(client.line(), rb"^CID: \*DATE\*\d{8}\*TIME\*\d{4}\*LINE\*-\*NMBR\*0301234567\*")
        output, errors = process.communicate(timeout=TIMEOUT)
        self.assertEqual(process.returncode, 0)
        self.assertEqual(output.splitlines(), ["ok 1", "ok clients=1", "ok bye"])
        self.assertIn("+ client 1 from 127.0.0.1:", errors)
        self.assertTrue(client.closed_by_peer())

    def test_sigterm_stops_it_and_bad_options_are_refused(self):
        process = subprocess.Popen([sys.executable, str(SCRIPT), "--port", "0", "--quiet"],
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.addCleanup(lambda: (process.poll() is None and process.kill(), process.communicate()))
        self.assertTrue(process.stdout.readline().startswith("ncid simulator: ncid=127.0.0.1:"))
        process.send_signal(signal.SIGTERM)
        self.assertEqual(process.wait(TIMEOUT), 0)
        for arguments in (["--host", "10.0.0.1"], ["--log-entries", "-1"], ["--hello-wait", "-1"]):
            with self.subTest(arguments):
                result = subprocess.run([sys.executable, str(SCRIPT), "--port", "0", *arguments],
                                        capture_output=True, text=True, timeout=TIMEOUT)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, "")


if __name__ == "__main__":
    unittest.main()
