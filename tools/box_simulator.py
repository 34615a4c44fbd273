#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Stand-in for a Dreambox's web interface: an HTTP server on loopback.

Every request line is written to stdout exactly as it arrived (the bytes
between the start of the request and its CR LF, then a line feed), and to the
file named by --log as well. Nothing else goes to stdout; the address the
server listens on is announced on stderr as

    box simulator: listening on http://127.0.0.1:8080/

Pages:

    /                           start page with links to the pages below
    /logo.gif                   a small picture
    /cgi-bin/message?<text>     shows <text> on the on-screen display
    /cgi-bin/screenshot, /cgi-bin/getcurrentepg, /cgi-bin/streaminfo,
    /cgi-bin/getPMT, /cgi-bin/reloadSettings, /cgi-bin/info[?version]
    /osd                        the on-screen display: the messages received,
                                newest first; the page reloads every 2 seconds

and, as an Enigma2 receiver's web interface (OpenWebif) answers them:

    /web/message?text=<t>&type=<n>&timeout=<s>
                                shows <t> on the on-screen display; its kind reads
                                "enigma2 type=<n> timeout=<s>" (an XML answer,
                                e2state True, as the receiver gives it; a request
                                without text is answered e2state False)
    /web/getcurrent             the service and its current and next event, as
                                OpenWebif gives them (start in seconds since 1970,
                                duration in seconds)
    /web/signal                 SNR, BER and AGC of the tuner
    /web/servicelistreload?mode=<m>
                                e2state True for mode 0, 1 or 2, with OpenWebif's
                                text for the mode; e2state False for any other
    /web/about, /web/deviceinfo, /grab
                                small fixed answers

Anything else is answered with 404. A message text is percent-decoded (UTF-8,
or Windows-1252 where it is not UTF-8). The kinds of call notification in
front of it, "popup?", "message?popup=", "nmsg?" and "message?nmsg=" (each
followed by "?"), and a plain leading "?", are shown as the message's kind.

Python use (for tests):

    with BoxSimulator(port=0) as box:
        ...  # send requests to box.port
        box.request_lines()  # list of bytes
        box.messages()       # list of Message, newest first
"""

import argparse
import os
import html
import socket
import sys
import threading
import time
import urllib.parse
from dataclasses import dataclass
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from loopback import SimulatorError, end_on_signals, require_loopback  # noqa: E402

KINDS = ("message?popup=", "message?nmsg=", "popup?", "nmsg?")
MAX_MESSAGES = 500

# 1 x 1 transparent GIF.
LOGO_GIF = bytes.fromhex("474946383961010001008000000000ffffff21f90401000000002c00000000010001000002024401003b")

PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><link rel="icon" href="data:,">{head}<title>{title}</title></head>
<body>
<h1>{title}</h1>
{body}
</body></html>
"""

START_LINKS = (
    ("/cgi-bin/screenshot", "Screenshot OSD"),
    ("/cgi-bin/getcurrentepg", "EPG"),
    ("/cgi-bin/streaminfo", "Streaminfo"),
    ("/cgi-bin/getPMT?", "PMT"),
    ("/cgi-bin/reloadSettings", "Settings neu laden"),
    ("/cgi-bin/info?version", "Version"),
    ("/cgi-bin/message?Hallo%20vom%20Simulator", "Testnachricht"),
    ("/osd", "Bildschirmanzeige (OSD)"),
)

FIXED_PAGES = {
    "/cgi-bin/screenshot": ("OSD-Screenshot",
                            "<pre>+------------------------------+\n"
                            "|  Das Erste HD      20:00     |\n"
                            "|  Tagesschau                  |\n"
                            "+------------------------------+</pre>"),
    "/cgi-bin/getcurrentepg": ("EPG",
                               "<table><tr><th>Zeit</th><th>Sendung</th></tr>"
                               "<tr><td>20:00</td><td>Tagesschau</td></tr>"
                               "<tr><td>20:15</td><td>Tatort</td></tr>"
                               "<tr><td>21:45</td><td>Tagesthemen</td></tr></table>"),
    "/cgi-bin/streaminfo": ("Streaminfo",
                            "<table><tr><td>Name</td><td>Das Erste HD</td></tr>"
                            "<tr><td>Provider</td><td>ARD</td></tr>"
                            "<tr><td>VPID</td><td>0x1401</td></tr>"
                            "<tr><td>APID</td><td>0x1402</td></tr>"
                            "<tr><td>Frequenz</td><td>11494 H 22000</td></tr></table>"),
    "/cgi-bin/getPMT": ("PMT",
                        "<pre>PMT PID 0x0064\nprogram 0x283d\nPCR PID 0x1401\n"
                        "stream type 0x1b PID 0x1401\nstream type 0x04 PID 0x1402</pre>"),
    "/cgi-bin/reloadSettings": ("Settings", "<p>+ok: Einstellungen neu geladen</p>"),
}


@dataclass(frozen=True)
class Message:
    time: str
    kind: str  # one of KINDS, "?" or "" (plain)
    text: str  # decoded


def decode_text(raw):
    data = urllib.parse.unquote_to_bytes(raw)
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError:
        return data.decode("cp1252", errors="replace")


def split_message(query):
    """(kind, decoded text) of a message request's query, taken as raw bytes."""
    for kind in KINDS:
        prefix = kind.encode("ascii")
        if query.startswith(prefix):
            rest = query[len(prefix):]
            return kind, decode_text(rest[1:] if rest.startswith(b"?") else rest)
    if query.startswith(b"?"):
        return "?", decode_text(query[1:])
    return "", decode_text(query)


# 15.01.2026, 20:00 and 20:15 in Germany.
NOW_START = 1768503600
NEXT_START = 1768504500


def enigma2_event(title, description, extended, start, duration):
    return ("<e2event>"
            "<e2eventservicereference>1:0:19:283D:3FB:1:C00000:0:0:0:</e2eventservicereference>"
            "<e2eventservicename>Das Erste HD</e2eventservicename>"
            "<e2eventprovidername>ARD</e2eventprovidername>"
            f"<e2eventname>{html.escape(title)}</e2eventname><e2eventtitle>{html.escape(title)}</e2eventtitle>"
            f"<e2eventdescription>{html.escape(description)}</e2eventdescription>"
            f"<e2eventstart>{start}</e2eventstart><e2eventduration>{duration}</e2eventduration>"
            f"<e2eventdescriptionextended>{html.escape(extended)}</e2eventdescriptionextended>"
            "</e2event>")


SERVICE_LIST_RELOADS = {
    b"0": "reloading lamedb and user bouquets",
    b"1": "reloading lamedb",
    b"2": "reloading user bouquets",
}

ENIGMA2_PAGES = {
    "/web/getcurrent": ("text/xml; charset=utf-8",
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<e2currentserviceinformation>"
                        "<e2service><e2servicereference>1:0:19:283D:3FB:1:C00000:0:0:0:</e2servicereference>"
                        "<e2servicename>Das Erste HD</e2servicename><e2providername>ARD</e2providername></e2service>"
                        "<e2eventlist>"
                        + enigma2_event("Tagesschau", "Nachrichten", "Die Nachrichten des Tages & das Wetter.",
                                        NOW_START, 900)
                        + enigma2_event("Tatort: Schöne Grüße aus Münster", "Krimi, Deutschland 2025",
                                        "Thiel und Boerne ermitteln.", NEXT_START, 5400)
                        + "</e2eventlist></e2currentserviceinformation>\n"),
    "/web/signal": ("text/xml; charset=utf-8",
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<e2frontendstatus>\n\t<e2snrdb>12.30 dB</e2snrdb>\n"
                    "\t<e2snr>78 %</e2snr>\n\t<e2ber>0</e2ber>\n\t<e2acg>95 %</e2acg>\n</e2frontendstatus>\n"),
    "/web/about": ("text/xml; charset=utf-8",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<e2abouts><e2about><e2enigmaversion>"
                   "Simulator 1.0 (enigma2)</e2enigmaversion></e2about></e2abouts>\n"),
    "/web/deviceinfo": ("text/xml; charset=utf-8",
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<e2deviceinfo><e2enigmaversion>"
                        "Simulator 1.0</e2enigmaversion><e2devicename>dm900</e2devicename></e2deviceinfo>\n"),
}


def enigma2_message(query):
    """(kind, decoded text) of a /web/message query, or None without a text."""
    fields = {}
    for pair in query.split(b"&"):
        name, _, value = pair.partition(b"=")
        fields.setdefault(name.decode("latin-1"), value)
    if "text" not in fields:
        return None
    kind = "enigma2 type=%s timeout=%s" % (decode_text(fields.get("type", b"")), decode_text(fields.get("timeout", b"")))
    return kind, decode_text(fields["text"].replace(b"+", b" "))


def text_as_html(text):
    lines = text.replace("\r\n", "\n").replace("\r", "\n").split("\n")
    return "<br>".join(html.escape(line) for line in lines)


class _Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, simulator, address, family):
        self.address_family = family
        self.simulator = simulator
        super().__init__(address, _Handler)


class _Handler(BaseHTTPRequestHandler):
    server_version = "BoxSimulator/1.0"

    def parse_request(self):
        line = self.raw_requestline
        if line.endswith(b"\r\n"):
            line = line[:-2]
        elif line.endswith(b"\n"):
            line = line[:-1]
        self.server.simulator._record(line)
        return super().parse_request()

    def log_message(self, format, *args):
        pass

    def do_HEAD(self):
        self._answer(send_body=False)

    def do_GET(self):
        self._answer(send_body=True)

    def _answer(self, send_body):
        target = self.path.encode("iso-8859-1")
        path, _, query = target.partition(b"?")
        simulator = self.server.simulator
        status, content_type, body = simulator._page(path.decode("iso-8859-1"), query)
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.send_header("Connection", "close")
        self.end_headers()
        if send_body:
            self.wfile.write(body)


class BoxSimulator:
    def __init__(self, host="127.0.0.1", port=8080, log_path=None, echo=None):
        self.host = require_loopback(host)
        self._requested_port = port
        self._log_path = log_path
        self._echo = echo  # binary stream for the request lines, e.g. sys.stdout.buffer
        self._lock = threading.Lock()
        self._lines = []
        self._messages = []
        self._server = None
        self._thread = None
        self._log = None

    @property
    def port(self):
        return self._server.server_address[1]

    @property
    def url(self):
        host = f"[{self.host}]" if ":" in self.host else self.host
        return f"http://{host}:{self.port}/"

    def start(self):
        family = socket.AF_INET6 if ":" in self.host else socket.AF_INET
        if self._log_path:
            self._log = open(self._log_path, "ab")
        try:
            self._server = _Server(self, (self.host, self._requested_port), family)
        except OSError:
            self._close_log()
            raise
        self._thread = threading.Thread(target=self._server.serve_forever, name="box-http", daemon=True)
        self._thread.start()
        return self

    def stop(self):
        if self._server is not None:
            self._server.shutdown()
            self._server.server_close()
            self._thread.join()
            self._server = None
        self._close_log()

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()

    def request_lines(self):
        with self._lock:
            return list(self._lines)

    def messages(self):
        """Newest first."""
        with self._lock:
            return list(self._messages)

    def wait_for_requests(self, count, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if len(self.request_lines()) >= count:
                return True
            time.sleep(0.02)
        return len(self.request_lines()) >= count

    def _close_log(self):
        if self._log is not None:
            self._log.close()
            self._log = None

    def _record(self, line):
        with self._lock:
            self._lines.append(line)
            for stream in (self._echo, self._log):
                if stream is not None:
                    stream.write(line + b"\n")
                    stream.flush()

    def _page(self, path, query):
        if path == "/logo.gif":
            return 200, "image/gif", LOGO_GIF
        if path == "/":
            links = "\n".join(f'<li><a href="{href}">{html.escape(name)}</a></li>' for href, name in START_LINKS)
            return self._html(200, "Dreambox (Simulator)", f"<ul>\n{links}\n</ul>")
        if path == "/osd":
            return self._html(200, "Bildschirmanzeige", self._osd_body(), '<meta http-equiv="refresh" content="2">')
        if path == "/cgi-bin/message":
            self._show(*split_message(query))
            return self._html(200, "Nachricht", "<p>+ok</p>")
        if path == "/web/message":
            message = enigma2_message(query)
            if message is not None:
                self._show(*message)
            state = "True" if message is not None else "False"
            text = "Nachricht gesendet" if message is not None else "Kein Text"
            return (200, "text/xml; charset=utf-8",
                    ('<?xml version="1.0" encoding="UTF-8"?>\n<e2simplexmlresult><e2state>%s</e2state>'
                     "<e2statetext>%s</e2statetext></e2simplexmlresult>\n" % (state, text)).encode("utf-8"))
        if path == "/web/servicelistreload":
            fields = dict(pair.partition(b"=")[::2] for pair in query.split(b"&"))
            text = SERVICE_LIST_RELOADS.get(fields.get(b"mode"))
            state = "True" if text is not None else "False"
            return (200, "text/xml; charset=utf-8",
                    ('<?xml version="1.0" encoding="UTF-8"?>\n<e2simplexmlresult><e2state>%s</e2state>'
                     "<e2statetext>%s</e2statetext></e2simplexmlresult>\n"
                     % (state, text if text is not None else "invalid mode")).encode("utf-8"))
        if path in ENIGMA2_PAGES:
            content_type, body = ENIGMA2_PAGES[path]
            return 200, content_type, body.encode("utf-8")
        if path == "/grab":
            return 200, "image/gif", LOGO_GIF
        if path == "/cgi-bin/info":
            if query == b"version":
                return self._html(200, "Version", "<p>Simulator 1.0 (enigma 1.x)</p>")
            return self._html(200, "Info", "<p>Dreambox (Simulator)</p><p>Version: Simulator 1.0</p>")
        if path in FIXED_PAGES:
            title, body = FIXED_PAGES[path]
            return self._html(200, title, body)
        return self._html(404, "Nicht gefunden", f"<p>{html.escape(path)} gibt es hier nicht.</p>")

    def _show(self, kind, text):
        with self._lock:
            self._messages.insert(0, Message(time.strftime("%d.%m.%Y %H:%M:%S"), kind, text))
            del self._messages[MAX_MESSAGES:]

    def _osd_body(self):
        messages = self.messages()
        if not messages:
            return "<p>Keine Nachrichten.</p>"
        rows = "\n".join(
            f"<tr><td>{html.escape(m.time)}</td><td>{html.escape(m.kind) if m.kind else '(keine)'}</td>"
            f"<td>{text_as_html(m.text)}</td></tr>" for m in messages)
        return f"<table>\n<tr><th>Zeit</th><th>Art</th><th>Text</th></tr>\n{rows}\n</table>"

    @staticmethod
    def _html(status, title, body, head=""):
        page = PAGE.format(head=head, title=html.escape(title), body=body)
        return status, "text/html; charset=utf-8", page.encode("utf-8")


def main(argv=None):
    parser = argparse.ArgumentParser(
        description=__doc__.split("\n\n")[0],
        epilog=__doc__.split("\n\n", 1)[1].split("Python use")[0],
        formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--host", default="127.0.0.1", help="loopback address to listen on (default 127.0.0.1)")
    parser.add_argument("--port", type=int, default=8080, help="port (default 8080, 0 for any free one)")
    parser.add_argument("--log", metavar="FILE", help="append the request lines to FILE as well")
    options = parser.parse_args(argv)
    end_on_signals()
    try:
        simulator = BoxSimulator(options.host, options.port, options.log, sys.stdout.buffer).start()
    except (SimulatorError, OSError) as error:
        print(f"box_simulator: {error}", file=sys.stderr)
        return 2

    try:
        print(f"box simulator: listening on {simulator.url}", file=sys.stderr, flush=True)
        while True:
            time.sleep(3600)
    except KeyboardInterrupt:
        pass
    finally:
        simulator.stop()
    print("box simulator: stopped", file=sys.stderr, flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
