import importlib.util
import os
import re
import signal
import socket
import struct
import subprocess
import sys
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
REPO = HERE.parent.parent
SCRIPT = REPO / "tools" / "line_simulator.py"

_location = importlib.util.spec_from_file_location("line_simulator", SCRIPT)
line_simulator = importlib.util.module_from_spec(_location)
sys.modules["line_simulator"] = line_simulator
_location.loader.exec_module(line_simulator)

TIMEOUT = 10

# What libcapi20's fritzbox driver sends to register with (2, 7, 2048) and to release id 7.
REGISTRATION = bytes.fromhex("80 1400 1400 0000 2080 0100 0200 09 0000 06 0200 0700 0008")
RELEASE_7 = bytes.fromhex("80 0e00 0e00 0700 2080 0100 0200 03 010000")


def listen_req(appl_id, cip_mask=1):
    return line_simulator.message(appl_id, 0x05, 0x80, 1, struct.pack("<IIII", 1, 0, cip_mask, 0) + bytes(2))


class RawClient:
    """Speaks the library's side of the wire, frame by frame."""

    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=TIMEOUT)

    def close(self):
        self.sock.close()

    def send_frame(self, capi_message):
        self.sock.sendall(line_simulator.frame(capi_message))

    def receive_exactly(self, count):
        data = b""
        while len(data) < count:
            chunk = self.sock.recv(count - len(data))
            if not chunk:
                raise ConnectionError("closed")
            data += chunk
        return data

    def register(self):
        self.sock.sendall(REGISTRATION)
        head = self.receive_exactly(2)
        assert head[0] == 0x80
        return self.receive_exactly(head[1])

    def receive_message(self):
        head = self.receive_exactly(3)
        assert head[0] == 0x80, head
        (length,) = struct.unpack_from("<H", head, 1)
        return self.receive_exactly(length)

    def closed_by_peer(self):
        try:
            return self.sock.recv(1) == b""
        except ConnectionResetError:
            return True


class Control:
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


class Encoding(unittest.TestCase):
    def test_registration_answer_has_a_one_byte_length(self):
        answer = line_simulator.registration_answer(7)
        self.assertEqual(answer.hex(" "), "80 14 14 00 07 00 20 81 01 00" + " 00" * 12)
        refused = line_simulator.registration_answer(7, error=0x1108)
        self.assertEqual(refused[2 + 16:2 + 18], bytes.fromhex("0811"))

    def test_frame_has_type_and_little_endian_length(self):
        self.assertEqual(line_simulator.frame(bytes(0x0102)).hex()[:6], "800201")

    def test_calling_party_octets(self):
        cases = [
            (dict(), "2181"),
            (dict(type_of_number="international"), "1181"),
            (dict(type_of_number="subscriber", screening=3), "4183"),
            (dict(type_of_number="unknown", presentation="restricted", screening=0), "01a0"),
            (dict(presentation="unavailable", screening=3), "21c3"),
            (dict(include_octet3a=False), "a1"),
            (dict(octet3a="none", type_of_number="international"), "91"),
            (dict(octet3=0x00, octet3a=0xA0), "00a0"),
            (dict(octet3=0x20, include_octet3a=False), "20"),
        ]
        for arguments, expected in cases:
            with self.subTest(arguments):
                self.assertEqual(line_simulator.calling_octets(**arguments).hex(), expected)

    def test_bad_octet_values_are_refused(self):
        for arguments in (dict(type_of_number="local"), dict(presentation="secret"), dict(screening=4),
                          dict(octet3=0x100), dict(octet3a=-1)):
            with self.subTest(arguments), self.assertRaises(line_simulator.SimulatorError):
                line_simulator.calling_octets(**arguments)

    def test_connect_ind_parameters(self):
        parameters = line_simulator.connect_ind_parameters(0x0201, "4711", "0301234567")
        self.assertEqual(parameters.hex(" "), "01 02 00 00 10 00 05 81 34 37 31 31 0c 21 81 30 33 30 31 32 33 34 35 36 37"
                                              " 00 00 00 00 00 00")
        hidden = line_simulator.connect_ind_parameters(
            0x0101, "-", "-", cip=1, calling_octet_bytes=line_simulator.calling_octets(presentation="restricted"))
        self.assertEqual(hidden.hex(" "), "01 01 00 00 01 00 01 81 02 21 a1 00 00 00 00 00 00")
        empty = line_simulator.connect_ind_parameters(0x0101, "1", "2", no_called=True, no_calling=True)
        self.assertEqual(empty.hex(" "), "01 01 00 00 10 00 00 00 00 00 00 00 00 00")
        with self.assertRaises(line_simulator.SimulatorError):
            line_simulator.connect_ind_parameters(0x0101, "12a", "3")

    def test_only_loopback_addresses(self):
        for host in ("0.0.0.0", "192.168.1.10", "::", "example.org"):
            with self.subTest(host), self.assertRaises(line_simulator.SimulatorError):
                line_simulator.LineSimulator(host=host, port=0)
        self.assertEqual(line_simulator.LineSimulator(host="localhost", port=0).host, "127.0.0.1")
        self.assertEqual(line_simulator.LineSimulator(host="127.0.0.2", port=0).host, "127.0.0.2")


class Line(unittest.TestCase):
    def setUp(self):
        self.line = line_simulator.LineSimulator(port=0, control_port=0, first_appl_id=7).start()
        self.addCleanup(self.line.stop)
        self.control = Control(self.line.control_port)
        self.addCleanup(self.control.close)

    def client(self):
        client = RawClient(self.line.capi_port)
        self.addCleanup(client.close)
        return client

    def listening_client(self):
        client = self.client()
        appl_id = struct.unpack_from("<H", client.register(), 2)[0]
        client.send_frame(listen_req(appl_id))
        client.receive_message()
        return client, appl_id

    def test_registration_listen_call_and_answers(self):
        client = self.client()
        answer = client.register()
        self.assertEqual(answer.hex(" "), "14 00 07 00 20 81 01 00" + " 00" * 12)
        self.assertEqual(self.control("clients"), ["7 registered", "ok 1"])

        client.send_frame(listen_req(7))
        self.assertEqual(client.receive_message().hex(" "), "0e 00 07 00 05 81 01 00 01 00 00 00 00 00")
        self.assertEqual(self.control("clients"), ["7 listening", "ok 1"])

        self.assertEqual(self.control("call 4711 0301234567 --plci 0x0201 --msgno 0x1234"),
                         ["ok plci=0x0201 msgno=4660 appl=7"])
        self.assertEqual(client.receive_message().hex(" "),
                         "27 00 07 00 02 82 34 12 01 02 00 00 10 00 05 81 34 37 31 31"
                         " 0c 21 81 30 33 30 31 32 33 34 35 36 37 00 00 00 00 00 00")

        alert = bytes.fromhex("1100 0700 0180 0000 01020000 0000000000")
        client.send_frame(alert)
        self.assertEqual(client.receive_message().hex(" "), "0e 00 07 00 01 81 00 00 01 02 00 00 00 00")
        connect_resp = bytes.fromhex("1b00 0700 0283 3412 01020000 0100" + "00" * 13)
        client.send_frame(connect_resp)

        self.assertEqual(self.control("wait-sent 3 5"), ["ok 3"])
        self.assertEqual(self.control("sent"), [listen_req(7).hex(), alert.hex(), connect_resp.hex(), "ok 3"])
        self.assertEqual(self.line.sent(), [listen_req(7), alert, connect_resp])

        self.assertEqual(self.control("info 0x0201 --msgno 66"), ["ok msgno=66 appl=7"])
        self.assertEqual(client.receive_message().hex(" "), "0f 00 07 00 08 82 42 00 01 02 00 00 01 80 00")
        self.assertEqual(self.control("hangup 0x0201 --msgno 0x77"), ["ok msgno=119 appl=7"])
        self.assertEqual(client.receive_message().hex(" "), "0e 00 07 00 04 82 77 00 01 02 00 00 90 34")
        self.assertEqual(self.control("hangup 0x0201 0x349a")[-1][:2], "ok")
        self.assertEqual(client.receive_message()[-2:], bytes.fromhex("9a34"))

    def test_message_numbers_and_plcis_count_up(self):
        client, _ = self.listening_client()
        first = self.control("call 1 2")[-1]
        second = self.control("call 1 2")[-1]
        self.assertEqual(first, "ok plci=0x0101 msgno=1 appl=7")
        self.assertEqual(second, "ok plci=0x0201 msgno=2 appl=7")
        self.assertEqual(client.receive_message()[6:12], bytes.fromhex("0100 01010000"))
        self.assertEqual(client.receive_message()[6:12], bytes.fromhex("0200 01020000"))

    def test_call_options_reach_the_wire(self):
        client, _ = self.listening_client()
        cases = [
            ("call 1 2 --type international --presentation restricted --screening 0", "03 11 a0 32"),
            ("call 1 - --presentation unavailable --screening 3", "02 21 c3"),
            ("call 1 2 --octet3a none --type subscriber", "02 c1 32"),
            ("call 1 2 --octet3 0 --octet3a 0xa0", "03 00 a0 32"),
            ("call 1 2 --no-calling", "00"),
        ]
        for command, calling in cases:
            with self.subTest(command):
                self.assertEqual(self.control(command)[-1][:2], "ok")
                received = client.receive_message()
                self.assertEqual(received[14:17], bytes.fromhex("02 81 31"))
                self.assertEqual(received[17:-6].hex(" "), calling)

    def test_octet_3a_can_be_left_out_for_the_whole_line(self):
        self.line.include_octet3a = False
        client, _ = self.listening_client()
        self.control("call 1 23")
        self.assertEqual(client.receive_message()[17:-6].hex(" "), "03 a1 32 33")

    def test_raw_injection(self):
        client, _ = self.listening_client()
        self.assertEqual(self.control("raw '0a00 0000 0382 0500 0102'"), ["ok appl=7"])
        self.assertEqual(client.receive_message().hex(), "0a00000003820500" "0102")

    def test_frames_split_and_joined(self):
        client = self.client()
        for byte in REGISTRATION:
            client.sock.sendall(bytes([byte]))
        head = client.receive_exactly(2)
        self.assertEqual(client.receive_exactly(head[1])[2:4], bytes.fromhex("0700"))
        two = line_simulator.frame(listen_req(7)) + line_simulator.frame(bytes.fromhex("0c00 0700 0883 0100 01010000"))
        client.sock.sendall(two)
        self.assertTrue(self.line.wait_sent(2, TIMEOUT))
        self.assertEqual(len(self.line.sent()), 2)

    def test_indications_go_to_listening_applications(self):
        registered_only = self.client()
        registered_only.register()
        first, first_id = self.listening_client()
        second, second_id = self.listening_client()
        self.assertEqual((first_id, second_id), (8, 9))
        self.assertEqual(self.control("clients"), ["7 registered", "8 listening", "9 listening", "ok 3"])
        self.assertEqual(self.control("hangup 0x101 --msgno 5"), ["ok msgno=5 appl=8,9"])
        self.assertEqual(first.receive_message()[2:4], bytes.fromhex("0800"))
        self.assertEqual(second.receive_message()[2:4], bytes.fromhex("0900"))
        self.assertEqual(self.control("hangup 0x101 --appl 9"), ["ok msgno=1 appl=9"])
        self.assertEqual(second.receive_message()[2:4], bytes.fromhex("0900"))
        self.assertEqual(self.control("hangup 0x101 --appl 12"), ["error no application 12"])

    def test_listen_with_empty_cip_mask_stops_listening(self):
        client, _ = self.listening_client()
        client.send_frame(listen_req(7, cip_mask=0))
        client.receive_message()
        self.assertEqual(self.control("clients"), ["7 registered", "ok 1"])
        self.assertEqual(self.control("call 1 2"), ["error no listening application"])

    def test_release_ends_the_application(self):
        client, _ = self.listening_client()
        client.sock.sendall(RELEASE_7)
        self.assertTrue(client.closed_by_peer())
        self.assertEqual(self.control("clients"), ["ok 0"])
        self.assertEqual(self.line.sent(), [listen_req(7)])

    def test_connection_without_registration_is_no_application(self):
        probe = self.client()
        probe.send_frame(listen_req(7))
        self.assertEqual(self.control("clients"), ["ok 0"])
        self.assertEqual(self.line.sent(), [])

    def test_wrong_frame_type_closes_the_connection(self):
        client, _ = self.listening_client()
        client.sock.sendall(b"\x81\x08\x00" + bytes(8))
        self.assertTrue(client.closed_by_peer())
        self.assertEqual(self.control("clients"), ["ok 0"])

    def test_sent_clear_and_wait(self):
        client, _ = self.listening_client()
        self.assertEqual(self.control("wait-sent 2 0.2"), ["error timeout 1"])
        self.assertEqual(self.control("clear"), ["ok"])
        self.assertEqual(self.control("sent"), ["ok 0"])
        client.send_frame(bytes.fromhex("0c00 0700 0483 0100 01010000"))
        self.assertEqual(self.control("wait-sent 1 5"), ["ok 1"])
        self.assertEqual(self.control("sent"), ["0c00070004830100" "01010000", "ok 1"])

    def test_bad_commands_are_answered_with_error(self):
        self.listening_client()
        for command in ("dial 1", "call 1", "call 1 2 --type local", "call 1 2 --plci x", "call 1 2a",
                        "hangup", "info zz", "raw 0102", "raw xyz", "wait-sent 1", "sent now", "call '1"):
            with self.subTest(command):
                answer = self.control(command)
                self.assertEqual(len(answer), 1)
                self.assertTrue(answer[0].startswith("error "), answer)
        self.assertEqual(self.control("help")[-1], "ok")
        self.assertEqual(self.control("clients"), ["7 listening", "ok 1"])

    def test_quit_stops_the_simulator(self):
        client, _ = self.listening_client()
        self.assertEqual(self.control("quit"), ["ok bye"])
        self.assertTrue(self.line.stopped.wait(TIMEOUT))
        self.assertTrue(client.closed_by_peer())
        with self.assertRaises(OSError):
            socket.create_connection(("127.0.0.1", self.line.capi_port), timeout=TIMEOUT).close()


class Program(unittest.TestCase):
    def start(self, *arguments, stdin=subprocess.DEVNULL):
        process = subprocess.Popen([sys.executable, str(SCRIPT), "--port", "0", "--control-port", "0", *arguments],
                                   stdin=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.addCleanup(self.finish, process)
        announcement = process.stdout.readline()
        found = re.fullmatch(r"line simulator: capi=127\.0\.0\.1:(\d+) control=127\.0\.0\.1:(\d+)\n", announcement)
        self.assertIsNotNone(found, announcement)
        return process, int(found.group(1)), int(found.group(2))

    @staticmethod
    def finish(process):
        if process.poll() is None:
            process.kill()
        process.communicate()

    def test_signals_stop_it_cleanly(self):
        for signal_number in (signal.SIGINT, signal.SIGTERM):
            with self.subTest(signal_number):
                process, capi_port, _ = self.start("--quiet")
                client = RawClient(capi_port)
                self.addCleanup(client.close)
                client.register()
                process.send_signal(signal_number)
                self.assertEqual(process.wait(TIMEOUT), 0)
                self.assertEqual(process.stderr.read(), "")
                self.assertTrue(client.closed_by_peer())

    def test_quit_over_the_control_port_ends_the_program(self):
        process, _, control_port = self.start("--quiet")
        control = Control(control_port)
        self.addCleanup(control.close)
        self.assertEqual(control("quit"), ["ok bye"])
        self.assertEqual(process.wait(TIMEOUT), 0)

    def test_interactive_commands_from_stdin(self):
        process, capi_port, _ = self.start("--interactive", stdin=subprocess.PIPE)
        client = RawClient(capi_port)
        self.addCleanup(client.close)
        client.register()
        client.send_frame(listen_req(1))
        client.receive_message()
        output, errors = process.communicate("clients\ncall 4711 0301234567\nquit\n", timeout=TIMEOUT)
        self.assertEqual(process.returncode, 0)
        self.assertEqual(output.splitlines(), ["1 listening", "ok 1", "ok plci=0x0101 msgno=1 appl=1", "ok bye"])
        self.assertIn("+ application 1 registered", errors)
        self.assertIn("< " + listen_req(1).hex(), errors)
        self.assertEqual(client.receive_message()[4:6], bytes.fromhex("0282"))

    def test_non_loopback_address_is_refused(self):
        result = subprocess.run([sys.executable, str(SCRIPT), "--host", "0.0.0.0", "--port", "0"],
                                capture_output=True, text=True, timeout=TIMEOUT)
        self.assertEqual(result.returncode, 2)
        self.assertIn("loopback", result.stderr)
        self.assertEqual(result.stdout, "")

    def test_help_lists_the_commands(self):
        result = subprocess.run([sys.executable, str(SCRIPT), "--help"], capture_output=True, text=True,
                                timeout=TIMEOUT)
        self.assertEqual(result.returncode, 0)
        for command in ("call <msn> <caller>", "info <address>", "hangup <plci>", "wait-sent", "clients", "quit"):
            self.assertIn(command, result.stdout)


if __name__ == "__main__":
    unittest.main()
