# SPDX-License-Identifier: GPL-3.0-or-later
import queue
import re
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import unittest
from pathlib import Path
from xml.etree import ElementTree

from simulator_helpers import TIMEOUT, load_tool

box_simulator, SCRIPT = load_tool("box_simulator")


def exchange(port, request_line, head=b"Host: box\r\n", host="127.0.0.1"):
    """Sends one raw request and returns (status, headers text, body)."""
    with socket.create_connection((host, port), timeout=TIMEOUT) as sock:
        sock.sendall(request_line + b"\r\n" + head + b"\r\n")
        answer = b""
        while chunk := sock.recv(65536):
            answer += chunk
    header, _, body = answer.partition(b"\r\n\r\n")
    status = int(header.split(b" ", 2)[1])
    return status, header.decode("iso-8859-1"), body


class SimulatorProcess:
    def __init__(self, *arguments):
        self.process = subprocess.Popen([sys.executable, str(SCRIPT), "--port", "0", *arguments],
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        announcement = self.process.stderr.readline().decode()
        match = re.search(r"listening on http://127\.0\.0\.1:(\d+)/", announcement)
        if not match:
            self.process.kill()
            raise AssertionError(f"no announcement: {announcement!r}")
        self.port = int(match.group(1))
        self.lines = queue.Queue()
        threading.Thread(target=self._read_stdout, daemon=True).start()

    def _read_stdout(self):
        for line in self.process.stdout:
            self.lines.put(line)

    def next_line(self):
        return self.lines.get(timeout=TIMEOUT)

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGINT)
        try:
            self.process.wait(TIMEOUT)
        finally:
            if self.process.poll() is None:
                self.process.kill()
            self.process.stderr.close()
            self.process.stdout.close()


class RequestLog(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.log_path = Path(self.directory.name) / "requests.log"
        self.box = SimulatorProcess("--log", str(self.log_path))

    def tearDown(self):
        self.box.stop()
        self.directory.cleanup()

    def test_logs_each_request_line_byte_for_byte(self):
        cases = [
            (b"GET /cgi-bin/message?a%0Ab HTTP/1.1", 200),
            (b"GET /cgi-bin/message?Hallo%20Welt HTTP/1.1", 200),
            (b"GET /cgi-bin/getPMT? HTTP/1.1", 200),
            (b"GET /cgi-bin/message??Anruf HTTP/1.1", 200),
            (b"GET //cgi-bin/screenshot HTTP/1.1", 200),
            (b"GET /cgi-bin/message?Hallo Welt HTTP/1.1", 400),  # a raw blank splits the line
            (b"GET /cgi-bin/message?Gr\xc3\xbc\xc3\x9fe HTTP/1.1", 200),
            (b"GET /nirgends HTTP/1.0", 404),
            (b"POST /cgi-bin/message?x HTTP/1.1", 501),
        ]
        for request_line, status in cases:
            with self.subTest(request_line=request_line):
                self.assertEqual(exchange(self.box.port, request_line)[0], status)
                self.assertEqual(self.box.next_line(), request_line + b"\n")
        self.assertEqual(self.log_path.read_bytes(), b"".join(line + b"\n" for line, _ in cases))

    def test_connection_without_request_logs_nothing(self):
        socket.create_connection(("127.0.0.1", self.box.port), timeout=TIMEOUT).close()
        exchange(self.box.port, b"GET / HTTP/1.1")
        self.assertEqual(self.box.next_line(), b"GET / HTTP/1.1\n")

    def test_interrupt_ends_cleanly(self):
        exchange(self.box.port, b"GET / HTTP/1.1")
        self.box.process.send_signal(signal.SIGINT)
        self.assertEqual(self.box.process.wait(TIMEOUT), 0)
        self.assertNotIn(b"Traceback", self.box.process.stderr.read())


class Refusal(unittest.TestCase):
    def test_only_loopback_addresses(self):
        for host in ("0.0.0.0", "192.168.0.10", "::", "example.org"):
            with self.subTest(host=host):
                result = subprocess.run([sys.executable, str(SCRIPT), "--host", host, "--port", "0"],
                                        capture_output=True, timeout=TIMEOUT)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, b"")
                self.assertIn(b"box_simulator:", result.stderr)

    def test_loopback_addresses_accepted(self):
        for host, address in (("127.0.0.1", "127.0.0.1"), ("localhost", "127.0.0.1"), ("127.0.0.2", "127.0.0.2")):
            with self.subTest(host=host), box_simulator.BoxSimulator(host, 0) as box:
                self.assertEqual(exchange(box.port, b"GET /logo.gif HTTP/1.1", host=address)[0], 200)


class Pages(unittest.TestCase):
    def setUp(self):
        self.box = box_simulator.BoxSimulator("127.0.0.1", 0).start()

    def tearDown(self):
        self.box.stop()

    def get(self, target):
        return exchange(self.box.port, b"GET " + target + b" HTTP/1.1")

    def test_start_page_links_the_pages(self):
        status, headers, body = self.get(b"/")
        self.assertEqual(status, 200)
        self.assertIn("Content-Type: text/html; charset=utf-8", headers)
        page = body.decode("utf-8")
        self.assertIn("<title>Dreambox (Simulator)</title>", page)
        for target in ("/osd", "/cgi-bin/screenshot", "/cgi-bin/getcurrentepg", "/cgi-bin/streaminfo",
                       "/cgi-bin/getPMT?", "/cgi-bin/reloadSettings", "/cgi-bin/info?version"):
            self.assertIn(f'href="{target}"', page)
            self.assertEqual(self.get(target.encode())[0], 200, target)

    def test_logo(self):
        status, headers, body = self.get(b"/logo.gif")
        self.assertEqual(status, 200)
        self.assertIn("Content-Type: image/gif", headers)
        self.assertTrue(body.startswith(b"GIF89a"))
        self.assertEqual(len(body), int(re.search(r"Content-Length: (\d+)", headers).group(1)))

    def test_box_pages(self):
        for target, text in ((b"/cgi-bin/screenshot", "OSD"), (b"/cgi-bin/getcurrentepg", "Tagesschau"),
                             (b"/cgi-bin/streaminfo", "VPID"), (b"/cgi-bin/getPMT?", "PMT PID"),
                             (b"/cgi-bin/reloadSettings", "+ok"), (b"/cgi-bin/info?version", "Simulator 1.0"),
                             (b"/cgi-bin/info", "Version")):
            with self.subTest(target=target):
                status, _, body = self.get(target)
                self.assertEqual(status, 200)
                self.assertIn(text, body.decode("utf-8"))

    def test_unknown_paths(self):
        for target in (b"/cgi-bin/messages?x", b"/cgi-bin", b"/favicon.ico", b"/osd/x", b"/%3Cb%3E"):
            with self.subTest(target=target):
                status, _, body = self.get(target)
                self.assertEqual(status, 404)
                self.assertNotIn(b"<b>", body)
        self.assertEqual(self.box.messages(), [])

    def test_head_has_no_body(self):
        with socket.create_connection(("127.0.0.1", self.box.port), timeout=TIMEOUT) as sock:
            sock.sendall(b"HEAD /osd HTTP/1.1\r\nHost: box\r\n\r\n")
            answer = b""
            while chunk := sock.recv(65536):
                answer += chunk
        self.assertTrue(answer.startswith(b"HTTP/1.0 200"))
        self.assertTrue(answer.endswith(b"\r\n\r\n"))


class Messages(unittest.TestCase):
    def setUp(self):
        self.box = box_simulator.BoxSimulator("127.0.0.1", 0).start()

    def tearDown(self):
        self.box.stop()

    def send(self, query):
        status, _, _ = exchange(self.box.port, b"GET /cgi-bin/message?" + query + b" HTTP/1.1")
        self.assertEqual(status, 200)

    def osd(self):
        status, _, body = exchange(self.box.port, b"GET /osd HTTP/1.1")
        self.assertEqual(status, 200)
        return body.decode("utf-8")

    def test_kind_and_text(self):
        cases = [
            (b"Hallo%20Welt", "", "Hallo Welt"),
            (b"", "", ""),
            (b"?Anruf%20von%20Maier", "?", "Anruf von Maier"),
            (b"popup??Anruf", "popup?", "Anruf"),
            (b"message?popup=?Anruf", "message?popup=", "Anruf"),
            (b"nmsg??Anruf", "nmsg?", "Anruf"),
            (b"message?nmsg=?Anruf", "message?nmsg=", "Anruf"),
            (b"popup?Anruf", "popup?", "Anruf"),
            (b"Zeile%201%0AZeile%202", "", "Zeile 1\nZeile 2"),
            (b"Gr%C3%BC%C3%9Fe", "", "Grüße"),
            (b"Gr%FC%DFe%20%80", "", "Grüße €"),
            (b"a+b%2Bc", "", "a+b+c"),
            (b"100%", "", "100%"),
        ]
        for query, kind, text in cases:
            with self.subTest(query=query):
                self.send(query)
                message = self.box.messages()[0]
                self.assertEqual((message.kind, message.text), (kind, text))
                self.assertRegex(message.time, r"^\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d$")

    def test_osd_newest_first_with_line_breaks(self):
        self.assertIn("Keine Nachrichten", self.osd())
        self.send(b"Erste")
        self.send(b"popup??Zweite%0Amit%0D%0AUmbruch")
        page = self.osd()
        self.assertIn('<meta http-equiv="refresh" content="2">', page)
        self.assertLess(page.index("Zweite"), page.index("Erste"))
        self.assertIn("<td>popup?</td><td>Zweite<br>mit<br>Umbruch</td>", page)
        self.assertIn("<td>(keine)</td><td>Erste</td>", page)

    def test_osd_escapes_what_it_shows(self):
        self.send(b"%3Cscript%3Ealert(1)%3C/script%3E%20%26amp;%20%22x%22")
        self.send(b"<img/src=x/onerror=alert(1)>")
        page = self.osd()
        self.assertNotIn("<script>", page)
        self.assertNotIn("<img", page)
        self.assertIn("&lt;script&gt;alert(1)&lt;/script&gt; &amp;amp; &quot;x&quot;", page)
        self.assertIn("&lt;img/src=x/onerror=alert(1)&gt;", page)


class Enigma2(unittest.TestCase):
    def setUp(self):
        self.box = box_simulator.BoxSimulator("127.0.0.1", 0).start()

    def tearDown(self):
        self.box.stop()

    def test_message_kind_and_text(self):
        cases = [
            (b"text=Hallo%20Welt&type=1&timeout=10", "enigma2 type=1 timeout=10", "Hallo Welt"),
            (b"type=1&timeout=-1&text=Anruf%0Avon%20Maier", "enigma2 type=1 timeout=-1", "Anruf\nvon Maier"),
            (b"text=Tor%20%231%20f%C3%BCr%20uns%20%26%20%2B%3F&type=1&timeout=10",
             "enigma2 type=1 timeout=10", "Tor #1 für uns & +?"),
            (b"text=a+b&type=2&timeout=5", "enigma2 type=2 timeout=5", "a b"),
        ]
        for query, kind, text in cases:
            with self.subTest(query=query):
                status, _, body = exchange(self.box.port, b"GET /web/message?" + query + b" HTTP/1.1")
                self.assertEqual(status, 200)
                self.assertIn(b"<e2state>True</e2state>", body)
                message = self.box.messages()[0]
                self.assertEqual((message.kind, message.text), (kind, text))

    def test_message_without_text_shows_nothing(self):
        status, _, body = exchange(self.box.port, b"GET /web/message?type=1&timeout=10 HTTP/1.1")
        self.assertEqual(status, 200)
        self.assertIn(b"<e2state>False</e2state>", body)
        self.assertEqual(self.box.messages(), [])

    def test_osd_shows_enigma2_messages(self):
        exchange(self.box.port, b"GET /web/message?text=Anruf%20%3Cb%3E&type=1&timeout=-1 HTTP/1.1")
        _, _, page = exchange(self.box.port, b"GET /osd HTTP/1.1")
        self.assertIn("<td>enigma2 type=1 timeout=-1</td><td>Anruf &lt;b&gt;</td>", page.decode("utf-8"))

    def test_pages(self):
        for path in (b"/web/getcurrent", b"/web/signal", b"/web/servicelistreload?mode=0", b"/web/about",
                     b"/web/deviceinfo", b"/grab?format=jpg"):
            with self.subTest(path=path):
                status, _, body = exchange(self.box.port, b"GET " + path + b" HTTP/1.1")
                self.assertEqual(status, 200)
                self.assertTrue(body)

    def test_current_events_as_openwebif_gives_them(self):
        status, header, body = exchange(self.box.port, b"GET /web/getcurrent HTTP/1.1")
        self.assertEqual(status, 200)
        self.assertIn("Content-Type: text/xml; charset=utf-8", header)
        root = ElementTree.fromstring(body)
        self.assertEqual(root.tag, "e2currentserviceinformation")
        self.assertEqual(root.findtext("e2service/e2servicename"), "Das Erste HD")
        events = [(event.findtext("e2eventtitle"), event.findtext("e2eventname"), int(event.findtext("e2eventstart")),
                   int(event.findtext("e2eventduration"))) for event in root.findall("e2eventlist/e2event")]
        self.assertEqual(events, [
            ("Tagesschau", "Tagesschau", 1768503600, 900),
            ("Tatort: Schöne Grüße aus Münster", "Tatort: Schöne Grüße aus Münster", 1768504500, 5400),
        ])
        self.assertEqual(root.findtext("e2eventlist/e2event/e2eventdescriptionextended"),
                         "Die Nachrichten des Tages & das Wetter.")

    def test_signal(self):
        _, _, body = exchange(self.box.port, b"GET /web/signal HTTP/1.1")
        root = ElementTree.fromstring(body)
        self.assertEqual(root.tag, "e2frontendstatus")
        self.assertEqual([(child.tag, child.text) for child in root],
                         [("e2snrdb", "12.30 dB"), ("e2snr", "78 %"), ("e2ber", "0"), ("e2acg", "95 %")])

    def test_service_list_reload_by_mode(self):
        cases = [
            (b"?mode=0", "True", "reloading lamedb and user bouquets"),
            (b"?mode=2", "True", "reloading user bouquets"),
            (b"?mode=7", "False", "invalid mode"),
            (b"", "False", "invalid mode"),
        ]
        for query, state, text in cases:
            with self.subTest(query=query):
                status, _, body = exchange(self.box.port, b"GET /web/servicelistreload" + query + b" HTTP/1.1")
                self.assertEqual(status, 200)
                root = ElementTree.fromstring(body)
                self.assertEqual((root.tag, root.findtext("e2state"), root.findtext("e2statetext")),
                                 ("e2simplexmlresult", state, text))


if __name__ == "__main__":
    unittest.main()
