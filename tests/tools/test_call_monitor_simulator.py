# SPDX-License-Identifier: GPL-3.0-or-later
import datetime
import re
import signal
import subprocess
import sys
import threading
import time
import unittest

from simulator_helpers import TIMEOUT, Control, LineClient, ProgramStarter, connect_until_accepted, load_tool

call_monitor_simulator, SCRIPT = load_tool("call_monitor_simulator")
SimulatorError = call_monitor_simulator.SimulatorError

STAMP = rb"(\d\d\.\d\d\.\d\d \d\d:\d\d:\d\d)"


class Monitor(unittest.TestCase):
    def setUp(self):
        self.monitor = call_monitor_simulator.CallMonitorSimulator(port=0, control_port=0).start()
        self.addCleanup(self.monitor.stop)

    def client(self):
        client = LineClient(self.monitor.port)
        self.addCleanup(client.close)
        return client

    def control(self):
        control = Control(self.monitor.control_port)
        self.addCleanup(control.close)
        return control

    def assert_line(self, line, pattern):
        found = re.fullmatch(STAMP + pattern, line)
        self.assertIsNotNone(found, line)
        stamp = datetime.datetime.strptime(found.group(1).decode(), "%d.%m.%y %H:%M:%S")
        self.assertLess(abs((datetime.datetime.now() - stamp).total_seconds()), 60, "not the local time")

    def test_each_event_has_the_routers_layout(self):
        client = self.client()
        self.assertTrue(self.monitor.wait_for_clients(1, TIMEOUT))
        cases = [
            (lambda m: m.ring("0301234567", "4711"), rb";RING;0;0301234567;4711;SIP0;\r\n"),
            (lambda m: m.ring("", "4712", line="ISDN"), rb";RING;1;;4712;ISDN;\r\n"),
            (lambda m: m.connect(0, 2, "0301234567"), rb";CONNECT;0;2;0301234567;\r\n"),
            (lambda m: m.connect(1, 10, ""), rb";CONNECT;1;10;;\r\n"),
            (lambda m: m.disconnect(0, 42), rb";DISCONNECT;0;42;\r\n"),
            (lambda m: m.call(20, "4711", "+49891234", line="SIP1"), rb";CALL;0;20;4711;\+49891234;SIP1;\r\n"),
            (lambda m: m.disconnect(1), rb";DISCONNECT;1;0;\r\n"),
            (lambda m: m.raw("kein Ereignis;"), b"kein Ereignis;\r\n"),
        ]
        for action, pattern in cases:
            with self.subTest(pattern):
                action(self.monitor)
                line = client.line()
                if pattern.startswith(b";"):
                    self.assert_line(line, pattern)
                else:
                    self.assertEqual(line, pattern)

    def test_connection_ids_are_the_lowest_free_and_reused(self):
        self.assertEqual([self.monitor.ring("1", "2") for _ in range(3)], [0, 1, 2])
        self.monitor.disconnect(1, 5)
        self.assertEqual(self.monitor.call(1, "2", "3"), 1)
        self.assertEqual(self.monitor.ring("1", "2", id=7), 7)
        self.assertEqual(self.monitor.active_ids(), [0, 1, 2, 7])

    def test_fields_that_would_break_the_line_are_refused(self):
        cases = [
            lambda m: m.ring("030;1", "4711"),
            lambda m: m.ring("0301", "4711\r\n"),
            lambda m: m.call(-1, "4711", "0301"),
            lambda m: m.connect(0, 1, "a;b"),
            lambda m: m.disconnect(0, -3),
        ]
        client = self.client()
        for action in cases:
            with self.subTest(action), self.assertRaises(SimulatorError):
                action(self.monitor)
        self.monitor.raw("still here")
        self.assertEqual(client.line(), b"still here\r\n")

    def test_lines_reach_every_client_and_vanished_ones_are_forgotten(self):
        clients = [self.client() for _ in range(3)]
        self.assertTrue(self.monitor.wait_for_clients(3, TIMEOUT))
        self.monitor.ring("0301234567", "4711")
        first = [client.line() for client in clients]
        self.assertEqual(len(set(first)), 1, first)

        clients[0].sock.sendall(b"\x00\xffM\xfcll\r\nmore" + b"x" * 10000)
        self.assertTrue(self.monitor.wait_received(2, TIMEOUT))
        clients[0].reset()
        deadline = time.monotonic() + TIMEOUT
        while len(self.monitor.clients()) > 2 and time.monotonic() < deadline:
            time.sleep(0.02)
        self.assertEqual(len(self.monitor.clients()), 2)
        self.monitor.disconnect(0, 3)
        second = [client.line() for client in clients[1:]]
        self.assertEqual(len(set(second)), 1, second)
        self.assertRegex(second[0], rb";DISCONNECT;0;3;\r\n$")
        received = [data for _, data in self.monitor.received()]
        self.assertEqual(received[0], b"\x00\xffM\xfcll")
        self.assertTrue(received[1].startswith(b"morexxx"))

    def test_drop_with_down_time_refuses_then_accepts_on_the_same_port(self):
        client = self.client()
        self.assertTrue(self.monitor.wait_for_clients(1, TIMEOUT))
        port = self.monitor.port
        self.assertEqual(self.monitor.drop(down=0.5), 1)
        self.assertTrue(client.closed_by_peer())
        self.assertFalse(self.monitor.listening)
        with self.assertRaises(ConnectionRefusedError):
            LineClient(port).close()
        self.assertEqual(self.monitor.clients(), [])

        again = connect_until_accepted(port, TIMEOUT)
        self.addCleanup(again.close)
        self.assertTrue(self.monitor.listening)
        self.assertTrue(self.monitor.wait_for_clients(1, TIMEOUT))
        self.monitor.ring("0301", "4711")
        self.assertRegex(again.line(), rb";RING;0;0301;4711;SIP0;\r\n$")

    def test_drop_without_down_time_lets_clients_back_at_once(self):
        client = self.client()
        self.assertTrue(self.monitor.wait_for_clients(1, TIMEOUT))
        self.assertEqual(self.monitor.drop(), 1)
        self.assertTrue(client.closed_by_peer())
        again = self.client()
        self.assertTrue(self.monitor.wait_for_clients(1, TIMEOUT))
        self.monitor.raw("x")
        self.assertEqual(again.line(), b"x\r\n")

    def test_control_commands(self):
        client = self.client()
        control = self.control()
        self.assertEqual(control("wait-clients 1 5"), ["ok 1"])
        cases = [
            ("ring 0301234567 4711", ["ok id=0 clients=1"], rb";RING;0;0301234567;4711;SIP0;\r\n"),
            ("ring - 4711 --line SIP2 --id 3", ["ok id=3 clients=1"], rb";RING;3;;4711;SIP2;\r\n"),
            ("connect 3 1 -", ["ok clients=1"], rb";CONNECT;3;1;;\r\n"),
            ("disconnect 3 17", ["ok clients=1"], rb";DISCONNECT;3;17;\r\n"),
            ("call 11 4711 0891234", ["ok id=1 clients=1"], rb";CALL;1;11;4711;0891234;SIP0;\r\n"),
            ("disconnect 1", ["ok clients=1"], rb";DISCONNECT;1;0;\r\n"),
            ("raw 'a;b;'", ["ok clients=1"], b"a;b;\r\n"),
        ]
        for command, answer, pattern in cases:
            with self.subTest(command):
                self.assertEqual(control(command), answer)
                line = client.line()
                if pattern.startswith(b";"):
                    self.assert_line(line, pattern)
                else:
                    self.assertEqual(line, pattern)
        self.assertEqual(control("raw --hex 'ff 00 41' --no-eol"), ["ok clients=1"])
        self.assertEqual(control("raw end"), ["ok clients=1"])
        self.assertEqual(client.line(), b"\xff\x00Aend\r\n")

        client.sock.sendall(b"hallo\r\n\x01\n")
        self.assertTrue(self.monitor.wait_received(2, TIMEOUT))
        self.assertEqual(control("received"), ["1 hallo", "1 \\x01", "ok 2"])
        self.assertRegex(control("clients")[0], r"^1 127\.0\.0\.1:\d+ ready$")
        self.assertEqual(control("wait-clients 2 0.1"), ["error timeout 1"])
        self.assertEqual(control("help")[-1], "ok")

    def test_burst_sends_every_call_and_written_tells_when(self):
        client = self.client()
        control = self.control()
        self.assertEqual(control("wait-clients 1 5"), ["ok 1"])
        self.assertEqual(control("written"), ["ok writes=0"])
        before = time.monotonic_ns()
        self.assertEqual(control("burst 3 0301 4711 --line ISDN"), ["ok count=3 clients=1"])
        for index in range(3):
            self.assert_line(client.line(), rb";RING;%d;0301%d;4711;ISDN;\r\n" % (index, index + 1))
        answer = control("written")[0]
        found = re.fullmatch(r"ok writes=(\d+) first=(\d+) last=(\d+)", answer)
        self.assertIsNotNone(found, answer)
        writes, first, last = (int(value) for value in found.groups())
        self.assertGreaterEqual(writes, 1)
        # The simulator's clock is the system's monotonic one, as the bench's.
        self.assertLessEqual(before, first)
        self.assertLessEqual(first, last)
        self.assertLessEqual(last, time.monotonic_ns())
        # Counting starts anew after each question.
        self.assertEqual(control("written"), ["ok writes=0"])
        self.assertEqual(control("burst 0 0301 4711"), ["error count must be 1 to 100000"])

    def test_bad_commands_are_answered_with_error(self):
        control = self.control()
        for command in ("dial 1", "ring 1", "ring 1 2 --id x", "ring 1 2;3", "call x 1 2", "connect 1 2",
                        "disconnect", "disconnect 1 -5", "raw", "raw zz --hex", "drop --down x",
                        "drop --down -1", "wait-clients 1", "clients now", "ring '1"):
            with self.subTest(command):
                answer = control(command)
                self.assertEqual(len(answer), 1)
                self.assertTrue(answer[0].startswith("error "), answer)
        self.assertEqual(control("clients"), ["ok 0"])

    def test_stop_ends_every_thread_and_connection(self):
        before = set(threading.enumerate())
        monitor = call_monitor_simulator.CallMonitorSimulator(port=0, control_port=0).start()
        client = LineClient(monitor.port)
        self.addCleanup(client.close)
        control = Control(monitor.control_port)
        self.addCleanup(control.close)
        self.assertEqual(control("wait-clients 1 5"), ["ok 1"])
        monitor.stop()
        self.assertTrue(monitor.stopped.is_set())
        self.assertEqual([t for t in threading.enumerate() if t not in before and t.is_alive()], [])
        self.assertTrue(client.closed_by_peer())
        with self.assertRaises(SimulatorError):
            monitor.ring("1", "2")

    def test_only_loopback_addresses(self):
        for host in ("0.0.0.0", "192.168.178.1", "::", "fritz.box"):
            with self.subTest(host), self.assertRaises(SimulatorError):
                call_monitor_simulator.CallMonitorSimulator(host=host, port=0)


class Program(ProgramStarter, unittest.TestCase):
    script = SCRIPT
    announcement = r"call monitor simulator: monitor=127\.0\.0\.1:(\d+) control=127\.0\.0\.1:(\d+)\n"

    def test_interactive_commands_from_stdin(self):
        process, port, _ = self.start("--interactive", stdin=subprocess.PIPE)
        client = LineClient(port)
        self.addCleanup(client.close)
        process.stdin.write("wait-clients 1 5\nring 0301234567 4711\nquit\n")
        process.stdin.flush()
        self.assertRegex(client.line(), rb";RING;0;0301234567;4711;SIP0;\r\n$")
        output, errors = process.communicate(timeout=TIMEOUT)
        self.assertEqual(process.returncode, 0)
        self.assertEqual(output.splitlines(), ["ok 1", "ok id=0 clients=1", "ok bye"])
        self.assertIn(";RING;0;0301234567;4711;SIP0; (to 1)", errors)
        self.assertTrue(client.closed_by_peer())

    def test_sigterm_stops_it_cleanly(self):
        process, port, _ = self.start("--quiet")
        client = LineClient(port)
        self.addCleanup(client.close)
        process.send_signal(signal.SIGTERM)
        self.assertEqual(process.wait(TIMEOUT), 0)
        self.assertEqual(process.stderr.read(), "")
        self.assertTrue(client.closed_by_peer())

    def test_non_loopback_address_is_refused(self):
        result = subprocess.run([sys.executable, str(SCRIPT), "--host", "0.0.0.0", "--port", "0"],
                                capture_output=True, text=True, timeout=TIMEOUT)
        self.assertEqual(result.returncode, 2)
        self.assertIn("loopback", result.stderr)


if __name__ == "__main__":
    unittest.main()
