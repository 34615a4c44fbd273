# SPDX-License-Identifier: GPL-3.0-or-later
import ctypes.util
import os
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest
from pathlib import Path

from simulator_helpers import TIMEOUT, Control, ProgramStarter, load_tool, wait_until

line_simulator, SCRIPT = load_tool("line_simulator")

QUIET = 0.3  # how long a check that nothing arrives waits

# What libcapi20's fritzbox driver sends to register with (2, 7, 2048) and to release id 7.
REGISTRATION = bytes.fromhex("80 1400 1400 0000 2080 0100 0200 09 0000 06 0200 0700 0008")
RELEASE_7 = bytes.fromhex("80 0e00 0e00 0700 2080 0100 0200 03 010000")


def listen_req(appl_id, cip_mask=1):
    return line_simulator.message(appl_id, 0x05, 0x80, 1, struct.pack("<IIII", 1, 0, cip_mask, 0) + bytes(2))


def calling_digits(connect_ind):
    """The caller's digits in a CONNECT_IND (after octets 3 and 3a)."""
    calling = 15 + connect_ind[14]
    return connect_ind[calling + 3:calling + 1 + connect_ind[calling]].decode("ascii")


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

    def nothing_arrives(self, seconds=QUIET):
        self.sock.settimeout(seconds)
        try:
            return not self.sock.recv(1)  # closed counts as nothing arriving too
        except TimeoutError:
            return True
        finally:
            self.sock.settimeout(TIMEOUT)

    def nothing_waiting(self):
        self.sock.setblocking(False)
        try:
            self.sock.recv(1, socket.MSG_PEEK)
        except BlockingIOError:
            return True
        finally:
            self.sock.settimeout(TIMEOUT)
        return False

    def closed_after_reading(self):
        """Reads whatever is still on the way; True when the peer closed then."""
        try:
            while self.sock.recv(65536):
                pass
        except ConnectionResetError:
            pass
        except TimeoutError:
            return False
        return True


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

    def test_numbers_are_digits_unless_given_as_bytes(self):
        self.assertEqual(line_simulator.digits("0301*#"), b"0301*#")
        self.assertEqual(line_simulator.digits("-"), b"")
        self.assertEqual(line_simulator.digits("hex:33300d0a26"), b"30\r\n&")
        for text in ("30&1", "hex:3g", "30 1"):
            with self.subTest(text), self.assertRaises(line_simulator.SimulatorError):
                line_simulator.digits(text)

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
        client, _ = self.listening_client()
        for command in ("dial 1", "call 1", "call 1 2 --type local", "call 1 2 --plci x", "call 1 2a",
                        "hangup", "info zz", "raw 0102", "raw xyz", "wait-sent 1", "sent now", "call '1",
                        "wait-sent 1 -1", "wait-sent 1 inf", "wait-registered 1", "wait-registered 1 nan",
                        "silent", "silent maybe", "drop now", "drop --down x", "drop --down -1",
                        "drop --down 4000", "piecemeal", "piecemeal 0", "piecemeal 61", "piecemeal 1 --parts 1",
                        "piecemeal 1 --parts 65", "oversize 7", "oversize --length 7",
                        "oversize --length 65536", "oversize --appl 12", "burst 0 1 2", "burst 32386 1 2",
                        "burst 2 1 2a", "burst 2 1a 2", "burst 2 1", "burst 2 1 2 --appl 12",
                        "burst 2 1 2 --hangup --reason 0x10000", "hangup 0x101 0x10000", "call 1 2 --msgno 70000",
                        "call 1 2 --cip -1", "info 0x100000000", "info 1 --number 0x10000"):
            with self.subTest(command):
                answer = self.control(command)
                self.assertEqual(len(answer), 1)
                self.assertTrue(answer[0].startswith("error "), answer)
        self.assertEqual(self.control("help")[-1], "ok")
        self.assertEqual(self.control("clients"), ["7 listening", "ok 1"])
        self.assertTrue(client.nothing_waiting())  # nothing half done went out

    def test_quit_stops_the_simulator(self):
        client, _ = self.listening_client()
        self.assertEqual(self.control("quit"), ["ok bye"])
        self.assertTrue(self.line.stopped.wait(TIMEOUT))
        self.assertTrue(client.closed_by_peer())
        with self.assertRaises(OSError):
            socket.create_connection(("127.0.0.1", self.line.capi_port), timeout=TIMEOUT).close()


    # -- misbehaving on command -------------------------------------------

    def test_silent_line_answers_nothing_until_switched_off(self):
        listening, _ = self.listening_client()
        self.assertEqual(self.control("silent on"), ["ok"])
        unanswered = self.client()
        unanswered.sock.sendall(REGISTRATION)
        listening.send_frame(listen_req(7))
        self.assertTrue(unanswered.nothing_arrives())
        self.assertTrue(listening.nothing_arrives(0.05))
        self.assertTrue(self.line.wait_sent(2, TIMEOUT))  # still recorded
        self.assertEqual(self.control("clients"), ["7 listening", "ok 1"])

        self.assertEqual(self.control("silent off"), ["ok"])
        self.assertTrue(unanswered.nothing_waiting())  # what came while silent stays unanswered
        self.assertEqual(self.client().register()[2:4], bytes.fromhex("0800"))
        self.assertEqual(unanswered.register()[2:4], bytes.fromhex("0900"))
        listening.send_frame(listen_req(7))
        self.assertEqual(listening.receive_message()[4:6], bytes.fromhex("0581"))
        self.assertEqual(self.control("clients"), ["7 listening", "8 registered", "9 registered", "ok 3"])

    def test_drop_closes_every_connection_and_forgets_the_applications(self):
        first, _ = self.listening_client()
        second = self.client()
        second.register()
        bystander = self.client()  # connected, never registered
        self.assertEqual(self.control("drop"), ["ok closed=3 appl=7,8 drops=1"])
        for client in (first, second, bystander):
            self.assertTrue(client.closed_by_peer())
        self.assertEqual(self.control("clients"), ["ok 0"])
        self.assertEqual(self.control("wait-registered 1 0.1"), ["error timeout 0"])
        self.assertEqual(self.control("call 1 2"), ["error no listening application"])

        again, appl_id = self.listening_client()  # the port stayed open
        self.assertEqual(appl_id, 9)
        self.assertEqual(self.control("wait-registered 1 5 --listening"), ["ok 1"])
        self.assertEqual(self.control("call 1 2")[-1][-7:], " appl=9")
        self.assertEqual(again.receive_message()[4:6], bytes.fromhex("0282"))
        self.assertEqual(self.control("drop"), ["ok closed=1 appl=9 drops=2"])
        self.assertEqual(self.line.drop_count, 2)

    def test_drop_with_down_time_refuses_connections_then_listens_on_the_same_port(self):
        client, _ = self.listening_client()
        port = self.line.capi_port
        self.assertEqual(self.control("drop --down 0.8"), ["ok closed=1 appl=7 drops=1"])
        self.assertTrue(client.closed_by_peer())
        with self.assertRaises(ConnectionRefusedError):
            socket.create_connection(("127.0.0.1", port), timeout=TIMEOUT).close()
        self.assertEqual(self.control("clients"), ["ok 0"])  # the control port keeps answering

        # Retrying, as a program reconnecting to its router does.
        deadline = time.monotonic() + TIMEOUT
        while True:
            try:
                back = RawClient(port)
                break
            except ConnectionRefusedError:
                self.assertLess(time.monotonic(), deadline, "the port did not come back")
                time.sleep(0.05)
        self.addCleanup(back.close)
        self.assertEqual(self.line.capi_port, port)
        self.assertEqual(back.register()[2:4], bytes.fromhex("0800"))
        self.assertEqual(self.control("wait-registered 1 5"), ["ok 1"])

    def test_waiting_for_registrations_counts_only_new_ones_after_a_drop(self):
        self.listening_client()
        self.assertTrue(self.line.wait_for_applications(1, 0))
        self.line.drop()
        self.assertFalse(self.line.wait_for_applications(1, 0.1))
        answers = []
        waiter = threading.Thread(target=lambda: answers.append(self.control("wait-registered 1 10 --listening")))
        waiter.start()
        self.listening_client()
        waiter.join(TIMEOUT)
        self.assertEqual(answers, [["ok 1"]])

    def test_piecemeal_frames_arrive_in_parts_and_join_to_the_whole(self):
        client, _ = self.listening_client()
        call = "call 4711 0301234567 --plci 0x0201 --msgno 9"
        self.control(call)
        whole = line_simulator.frame(client.receive_message())
        for parts in (2, 3):
            with self.subTest(parts=parts):
                self.assertEqual(self.control(f"piecemeal 1 --parts {parts}"), ["ok"])
                self.control(call)
                received = client.sock.recv(len(whole))
                self.assertTrue(0 < len(received) < len(whole) and whole.startswith(received), received.hex())
                self.assertTrue(client.nothing_arrives())
                # The simulator goes on working while the rest is pending: the control port
                # answers and another client registers at once (answers to registrations go whole).
                self.assertEqual(self.control("clients")[-1][:2], "ok")
                self.assertEqual(len(self.client().register()), 20)
                self.assertTrue(client.nothing_waiting())
                while len(received) < len(whole):
                    received += client.sock.recv(len(whole) - len(received))
                self.assertEqual(received, whole)
        self.assertEqual(self.control("piecemeal off"), ["ok"])
        self.control(call)
        self.assertEqual(line_simulator.frame(client.receive_message()), whole)

    def test_piecemeal_keeps_the_order_of_frames(self):
        client, _ = self.listening_client()
        self.line.set_piecemeal(0.05, parts=4)
        numbers = [self.line.call("1", str(n), msgno=n)[1] for n in range(1, 21)]
        self.assertEqual([struct.unpack_from("<H", client.receive_message(), 6)[0] for _ in numbers], numbers)

    def test_piecemeal_can_split_answers_to_registrations_too(self):
        self.assertEqual(self.control("piecemeal 0.5 --registration"), ["ok"])
        client = self.client()
        client.sock.sendall(REGISTRATION)
        head = client.sock.recv(22)
        self.assertTrue(0 < len(head) < 22, head.hex())
        self.assertEqual(head + client.receive_exactly(22 - len(head)), line_simulator.registration_answer(7))

    def test_oversized_frames(self):
        listening, _ = self.listening_client()
        registered_only = self.client()
        registered_only.register()
        clients = {7: listening, 8: registered_only}
        cases = [("oversize", 8192, [7, 8]), ("oversize --length 5000 --appl 8", 5000, [8]),
                 ("oversize --length 0xffff", 0xFFFF, [7, 8]), ("oversize --length 8", 8, [7, 8])]
        for command, length, targets in cases:
            with self.subTest(command):
                self.assertEqual(self.control(command), [f"ok appl={','.join(map(str, targets))}"])
                for appl_id in targets:
                    client = clients[appl_id]
                    self.assertEqual(client.receive_exactly(3), bytes([0x80]) + struct.pack("<H", length))
                    body = client.receive_exactly(length)
                    self.assertEqual(struct.unpack_from("<HHBB", body), (length, appl_id, 0x02, 0x82))
                    self.assertEqual(set(body[8:]), set() if length == 8 else {0x41})
                for appl_id in set(clients) - set(targets):
                    self.assertTrue(clients[appl_id].nothing_waiting())

    def test_burst_of_calls_arrives_complete_and_in_order(self):
        client, _ = self.listening_client()
        self.control("call 1 2")  # takes PLCI 0x0101 and message number 1
        client.receive_message()
        answer = self.control("burst 1000 4711 0301 --hangup")
        self.assertEqual(answer[-1], "ok count=1000 appl=7")
        calls = [line.split() for line in answer[:-1]]
        plcis = [int(plci, 16) for plci, _, _ in calls]
        self.assertEqual(len(set(plcis)), 1000)
        self.assertEqual(plcis[:2], [0x0201, 0x0301])
        self.assertEqual(plcis[254], 0x0102)  # past the 255 PLCIs of controller 1, the next controller
        self.assertEqual([(int(connect), int(hangup)) for _, connect, hangup in calls],
                         [(2 * number, 2 * number + 1) for number in range(1, 1001)])
        for number, plci in enumerate(plcis, 1):
            connect = client.receive_message()
            self.assertEqual(struct.unpack_from("<BBHI", connect, 4), (0x02, 0x82, 2 * number, plci))
            self.assertEqual(calling_digits(connect), f"0301{number}")
            hangup = client.receive_message()
            self.assertEqual(struct.unpack_from("<BBHIH", hangup, 4), (0x04, 0x82, 2 * number + 1, plci, 0x3490))
        self.assertTrue(client.nothing_waiting())

        answer = self.control("burst 2 4711 49 --appl 7")
        self.assertEqual([len(line.split()) for line in answer], [2, 2, 3])
        self.assertEqual([calling_digits(client.receive_message()) for _ in range(2)], ["491", "492"])

    def test_a_client_that_does_not_read_holds_nothing_up(self):
        stuck, stuck_id = self.listening_client()
        reader, reader_id = self.listening_client()
        frames = 300  # about 20 MB, far more than the sockets buffer
        for _ in range(frames):
            self.line.oversize(0xFFFF, appl=stuck_id)
        self.assertEqual(self.control(f"call 1 2 --appl {reader_id}")[-1][:2], "ok")
        self.assertEqual(reader.receive_message()[4:6], bytes.fromhex("0282"))
        for _ in range(frames):
            self.assertEqual(len(stuck.receive_message()), 0xFFFF)

    def test_broken_clients_do_not_stop_the_line(self):
        cases = [
            ("half a frame, then gone", REGISTRATION[:7]),
            ("a frame header, then gone", REGISTRATION[:3]),
            ("wrong frame type", b"GET / HTTP/1.0\r\n\r\n"),
            ("message shorter than its header", b"\x80\x03\x00abc"),
            ("all byte values", bytes(range(256))),
        ]
        for name, data in cases:
            with self.subTest(name):
                client = self.client()
                client.sock.sendall(data)
                client.close()
        reset = self.client()  # goes with answers unread, resetting the connection
        reset.sock.sendall(REGISTRATION + line_simulator.frame(listen_req(7)))
        self.assertTrue(self.line.wait_sent(1, TIMEOUT))
        reset.sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        reset.close()
        wait_until(lambda: self.line.applications() == [])

        shortened = self.client()  # a message too short to be one is skipped, the connection stays
        shortened.sock.sendall(b"\x80\x03\x00abc")
        self.assertEqual(len(shortened.register()), 20)
        client, appl_id = self.listening_client()
        self.assertEqual(self.control(f"call 1 2 --appl {appl_id}")[-1][:2], "ok")
        self.assertEqual(client.receive_message()[4:6], bytes.fromhex("0282"))


class Ending(unittest.TestCase):
    @staticmethod
    def ask_until_closed(control, command):
        try:
            control(command)
        except (ConnectionError, OSError):
            pass  # stop() may close the connection before the answer

    def test_stop_ends_every_thread_and_timer(self):
        cases = [
            # name, what is left pending
            ("a frame half sent", lambda line: (line.set_piecemeal(30), line.call("1", "2"))),
            ("the port closed for a while", lambda line: line.drop(down=0.5)),
        ]
        for name, pending in cases:
            with self.subTest(name):
                before = set(threading.enumerate())
                line = line_simulator.LineSimulator(port=0, control_port=0).start()
                self.addCleanup(line.stop)
                client = RawClient(line.capi_port)
                self.addCleanup(client.close)
                client.register()
                client.send_frame(listen_req(line.first_appl_id))
                client.receive_message()
                waiting = Control(line.control_port)
                self.addCleanup(waiting.close)
                waiter = threading.Thread(target=self.ask_until_closed, args=(waiting, "wait-sent 99 60"))
                waiter.start()
                wait_until(lambda: len(set(threading.enumerate()) - before) >= 3)  # serving, control, waiter
                pending(line)

                line.stop()
                self.assertTrue(line.stopped.is_set())
                waiter.join(TIMEOUT)
                self.assertEqual(set(threading.enumerate()) - before, set())
                self.assertTrue(client.closed_after_reading())
                # No thread of the simulator is left (see above) that could open
                # the port again after the down time: it stays closed.
                for port in (line.capi_port, line.control_port):
                    with self.assertRaises(ConnectionRefusedError):
                        socket.create_connection(("127.0.0.1", port), timeout=TIMEOUT).close()


class ApplicationIds(unittest.TestCase):
    def test_first_id_is_random_unless_given(self):
        ids = {line_simulator.LineSimulator(port=0).first_appl_id for _ in range(50)}
        self.assertTrue(all(2 <= appl_id <= 1023 for appl_id in ids), ids)
        self.assertGreater(len(ids), 1)
        for wrong in (0, -1, 1024, 30000):
            with self.subTest(wrong), self.assertRaises(line_simulator.SimulatorError):
                line_simulator.LineSimulator(port=0, first_appl_id=wrong)

    def test_ids_handed_out(self):
        cases = [(None, None), (1, [1, 2]), (1023, [1023, 1])]
        for first, expected in cases:
            with self.subTest(first), line_simulator.LineSimulator(port=0, first_appl_id=first) as line:
                if expected is None:
                    expected = [line.first_appl_id, line.first_appl_id % 1023 + 1]
                clients = [RawClient(line.capi_port) for _ in expected]
                try:
                    self.assertEqual([struct.unpack_from("<H", c.register(), 2)[0] for c in clients], expected)
                finally:
                    for client in clients:
                        client.close()


class Program(ProgramStarter, unittest.TestCase):
    script = SCRIPT
    announcement = r"line simulator: capi=127\.0\.0\.1:(\d+) control=127\.0\.0\.1:(\d+)\n"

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
        process, capi_port, _ = self.start("--interactive", "--first-appl-id", "1", stdin=subprocess.PIPE)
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
        for command in ("call <msn> <caller>", "info <address>", "hangup <plci>", "wait-sent", "clients", "quit",
                        "burst <count>", "oversize", "silent on|off", "drop [--down", "piecemeal <delay>",
                        "wait-registered", "--first-appl-id", "--silent", "--piecemeal"):
            self.assertIn(command, result.stdout)

    def test_line_can_start_silent_and_piecemeal(self):
        process, capi_port, control_port = self.start("--quiet", "--silent", "--piecemeal", "0.5",
                                                      "--first-appl-id", "5")
        control = Control(control_port)
        self.addCleanup(control.close)
        unanswered = RawClient(capi_port)
        self.addCleanup(unanswered.close)
        unanswered.sock.sendall(REGISTRATION)
        self.assertTrue(unanswered.nothing_arrives())
        self.assertEqual(control("silent off"), ["ok"])
        client = RawClient(capi_port)
        self.addCleanup(client.close)
        self.assertEqual(client.register()[2:4], bytes.fromhex("0500"))
        client.send_frame(listen_req(5))
        first = client.sock.recv(17)
        self.assertTrue(0 < len(first) < 17, first.hex())
        self.assertEqual(first + client.receive_exactly(17 - len(first)),
                         bytes.fromhex("80 0e00 0e00 0500 0581 0100 01000000 0000"))

    def test_wrong_first_application_ids_are_refused(self):
        for wrong in ("0", "1024", "x"):
            with self.subTest(wrong):
                result = subprocess.run([sys.executable, str(SCRIPT), "--port", "0", "--first-appl-id", wrong],
                                        capture_output=True, text=True, timeout=TIMEOUT)
                self.assertEqual(result.returncode, 2)
                self.assertIn("--first-appl-id", result.stderr)


# Drives the real libcapi20 in a process of its own (the library reads $HOME/.capi20rc once and
# keeps its state per process); one line of output per step, one line of input to go on.
LIBRARY_CLIENT = r"""
import ctypes, struct, sys, time
capi = ctypes.CDLL("libcapi20.so.3")
for name in ("capi20_register", "capi20_release", "capi20_put_message", "capi20_get_message",
             "capi20_waitformessage"):
    getattr(capi, name).restype = ctypes.c_uint


class Timeval(ctypes.Structure):
    _fields_ = [("tv_sec", ctypes.c_long), ("tv_usec", ctypes.c_long)]


def say(*words):
    print(*words, flush=True)


def register():
    appl = ctypes.c_uint(0)
    return capi.capi20_register(2, 7, 2048, ctypes.byref(appl)), appl.value


def listen(appl):
    message = struct.pack("<HHBBHIIII", 26, appl, 0x05, 0x80, 1, 1, 0, 1, 0) + bytes(2)
    return capi.capi20_put_message(appl, ctypes.create_string_buffer(message, len(message)))


def wait(appl, seconds):
    return capi.capi20_waitformessage(appl, ctypes.byref(Timeval(seconds, 0)))


def get(appl):
    pointer = ctypes.POINTER(ctypes.c_ubyte)()
    code = capi.capi20_get_message(appl, ctypes.byref(pointer))
    return code, bytes(pointer[:8]).hex() if code == 0 else "-"


def listening(appl):
    put = listen(appl)
    waited = wait(appl, 5)
    code, head = get(appl)
    say("listening", hex(put), hex(waited), hex(code), head)


code, appl = register()
say("registered", hex(code), appl)
listening(appl)
sys.stdin.readline()
say("dropped", hex(wait(appl, 0)), hex(wait(appl, 1)), hex(get(appl)[0]), hex(listen(appl)),
    hex(capi.capi20_release(appl)))
say("down", hex(register()[0]))
sys.stdin.readline()
deadline = time.monotonic() + 10
code, appl = register()
while code != 0 and time.monotonic() < deadline:
    time.sleep(0.05)
    code, appl = register()
say("registered", hex(code), appl)
listening(appl)
sys.stdin.readline()
say("released", hex(capi.capi20_release(appl)))
"""


@unittest.skipUnless(ctypes.util.find_library("capi20"), "libcapi20 (Debian package libcapi20-3) is not installed")
class RealLibrary(unittest.TestCase):
    def test_library_registers_again_after_the_line_was_dropped(self):
        line = line_simulator.LineSimulator(port=0, control_port=0).start()
        self.addCleanup(line.stop)
        home = tempfile.TemporaryDirectory()
        self.addCleanup(home.cleanup)
        Path(home.name, ".capi20rc").write_text(f"REMOTE fritzbox 127.0.0.1 {line.capi_port}\nTRACELEVEL 0\n")
        client = subprocess.Popen([sys.executable, "-c", LIBRARY_CLIENT], env=dict(os.environ, HOME=home.name),
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.addCleanup(Program.finish, client)
        watchdog = threading.Timer(60, client.kill)  # a hanging library ends the test, not the run
        watchdog.start()
        self.addCleanup(watchdog.cancel)

        def step(go_on=False):
            if go_on:
                client.stdin.write("\n")
                client.stdin.flush()
            return client.stdout.readline().split()

        first, second = line.first_appl_id, line.first_appl_id % 1023 + 1
        listen_conf = line_simulator.message(first, 0x05, 0x81, 1, bytes(6))[:8].hex()
        self.assertEqual(step(), ["registered", "0x0", str(first)])
        self.assertEqual(step(), ["listening", "0x0", "0x0", "0x0", listen_conf])
        self.assertTrue(line.wait_for_applications(1, TIMEOUT, listening=True))

        self.assertEqual(line.drop(down=1.5)[1], [first])
        # A lost line shows as a message waiting that is not there (0x1104); putting and
        # releasing still report success; registering fails while the port refuses (0x1009).
        self.assertEqual(step(go_on=True), ["dropped", "0x0", "0x0", "0x1104", "0x0", "0x0"])
        self.assertEqual(step(), ["down", "0x1009"])
        self.assertEqual(step(go_on=True), ["registered", "0x0", str(second)])
        self.assertEqual(step()[:4], ["listening", "0x0", "0x0", "0x0"])
        self.assertTrue(line.wait_for_applications(1, TIMEOUT, listening=True))
        self.assertEqual(line.applications(), [(second, True)])
        self.assertEqual(step(go_on=True), ["released", "0x0"])
        wait_until(lambda: line.applications() == [])
        self.assertEqual(client.wait(TIMEOUT), 0)


if __name__ == "__main__":
    unittest.main()
