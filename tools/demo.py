#!/usr/bin/env python3
"""Fernpult demo: the program with a simulated ISDN line and a simulated box.

Run through scripts/demo.sh, which installs what is missing and builds first.
This script

* makes a program directory of its own (default: demo-run/ in the source
  tree) with the built program, its data files and settings for the
  simulators: box address 127.0.0.1:<port>, caller display on at start, an MSN
  table and a phone book with examples;
* starts the box simulator (HTTP, loopback) and the line simulator
  (CAPI over TCP, loopback) in this process and the program beside them, with
  HOME pointing into the demo directory, whose .capi20rc leads libcapi20 to
  the line simulator;
* plays a few calls (national, international, withheld, to an MSN that is not
  in the table) and shows what reaches the box and the line in the terminal.
  The box simulator's on-screen display is at http://127.0.0.1:<port>/osd.

Without a display (no DISPLAY or WAYLAND_DISPLAY) the program runs under
xvfb-run. Ctrl-C ends the program and the simulators; nothing is left running.
Every address used is on the loopback interface.
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import time
from pathlib import Path

TOOLS = Path(__file__).resolve().parent
sys.path.insert(0, str(TOOLS))

import box_simulator  # noqa: E402
import line_simulator  # noqa: E402
import loopback  # noqa: E402

SOURCE = TOOLS.parent

MSNS = [("4711", "Büro"), ("4712", "Privat"), ("", ""), ("", ""), ("4715", "Fax")]
PHONE_BOOK = [
    "0301234567 Anna Schmidt",
    "089* München Zentrale",
    "0043316123456 Onkel Franz",
]
CALLS = [
    # msn, caller, options, reason, what it shows
    ("4711", "301234567", {"type_of_number": "national"}, 0x3490, "Inlandsanruf aus Berlin, aus dem Telefonbuch"),
    ("4712", "43316123456", {"type_of_number": "international"}, 0x349A, "Auslandsanruf aus Österreich"),
    ("4711", "-", {"presentation": "restricted"}, 0x3490, "Anruf mit unterdrückter Nummer"),
    ("9999", "891234567", {"type_of_number": "national"}, 0x3490, "Anruf an eine MSN, die nicht in der Tabelle steht"),
    ("4715", "8912345", {"type_of_number": "national"}, 0x3304, "Inlandsanruf aus München an das Fax"),
]


def say(text):
    print(f"[Demo] {text}", flush=True)


def write_lines(path, lines):
    path.write_bytes("".join(line + "\r\n" for line in lines).encode("cp1252"))


def caller_settings():
    # Window comes up at each call, popup on the PC, unknown callers shown, date and time in the text.
    lines = ["", "", "1", "d", "p", "1", "1", "1", "1", "1"]
    rows = MSNS + [("", "")] * (10 - len(MSNS))
    lines += [f"{msn} {label}" for msn, label in rows]
    for msn, _ in rows:
        lines += ["1" if msn else "0", "0"]
    return lines


def prepare(directory, build_dir, box_address, capi_port):
    if directory.exists():
        shutil.rmtree(directory)
    (directory / "home").mkdir(parents=True)
    # The program starts its line helper from its own directory.
    for name in ("fernpult", "fernpult-line"):
        program = build_dir / name
        if not program.is_file():
            sys.exit(f"demo: {program} is missing; build first (scripts/build.sh)")
        shutil.copy2(program, directory / name)
    for data_file in (SOURCE / "data").iterdir():
        shutil.copy2(data_file, directory / data_file.name)
    write_lines(directory / "config.ini",
                [f'"{box_address}"'] + ['"no"'] * 6 + ['"yes"'])
    write_lines(directory / "rufmon.ini", caller_settings())
    write_lines(directory / "rufmon-nrl.txt", PHONE_BOOK)
    (directory / "home" / ".capi20rc").write_text(f"REMOTE fritzbox 127.0.0.1 {capi_port}\nTRACELEVEL 0\n")


def start_program(directory):
    environment = dict(os.environ, HOME=str(directory / "home"))
    # Dates and times as a German desktop writes them, whatever this terminal uses.
    if not environment.get("LANG", "").startswith("de"):
        environment["LANG"] = "de_DE.UTF-8"
        environment.pop("LC_ALL", None)
        environment.pop("LC_TIME", None)
    command = [str(directory / "fernpult")]
    if not (os.environ.get("DISPLAY") or os.environ.get("WAYLAND_DISPLAY")):
        if not shutil.which("xvfb-run"):
            sys.exit("demo: no display and no xvfb-run (apt-get install xvfb xauth)")
        say("Kein Bildschirm gefunden: das Programm läuft unter einem virtuellen X-Server (xvfb-run).")
        command = ["xvfb-run", "-a", "-s", "-screen 0 1280x800x24"] + command
    return subprocess.Popen(command, cwd=directory, env=environment, start_new_session=True)


def stop_program(process):
    if process.poll() is not None:
        return
    try:
        os.killpg(process.pid, signal.SIGTERM)
        process.wait(timeout=5)
    except (ProcessLookupError, subprocess.TimeoutExpired):
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        process.wait()


class BoxEcho:
    """Shows every request line the box gets."""

    def write(self, data):
        for line in data.decode("latin-1").splitlines():
            if line:
                print(f"[Box] {line}", flush=True)

    def flush(self):
        pass


def play_calls(line, pause):
    for msn, caller, options, reason, description in CALLS:
        say(f"{description}: MSN {msn}, Anrufer {caller if caller != '-' else '(unterdrückt)'}")
        plci, _, _ = line.call(msn, caller, **options)
        time.sleep(pause)
        line.hangup(plci, reason)
        time.sleep(pause / 2)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter, epilog=__doc__)
    parser.add_argument("--build-dir", type=Path, default=SOURCE / "build")
    parser.add_argument("--directory", type=Path, default=SOURCE / "demo-run")
    parser.add_argument("--pause", type=float, default=4.0, help="seconds between the steps of a call")
    parser.add_argument("--calls-only", action="store_true", help="end after the calls have been played")
    options = parser.parse_args(argv)

    box = box_simulator.BoxSimulator(port=0, echo=BoxEcho()).start()
    line = line_simulator.LineSimulator(port=0, control_port=0, log=sys.stderr).start()
    program = None
    loopback.end_on_signals()
    try:
        box_address = f"127.0.0.1:{box.port}"
        prepare(options.directory, options.build_dir, box_address, line.capi_port)
        say(f"Programmverzeichnis: {options.directory}")
        say(f"Box-Simulator: {box.url} (Bildschirmanzeige: {box.url}osd)")
        say(f"Leitungs-Simulator: CAPI 127.0.0.1:{line.capi_port}, Steuerung 127.0.0.1:{line.control_port}")
        program = start_program(options.directory)
        if not line.wait_for_applications(1, 60, listening=True):
            say("Das Programm hat sich nicht an der Leitung angemeldet.")
        else:
            say("Das Programm ist an der Leitung angemeldet; es folgen einige Anrufe.")
            time.sleep(2)
            play_calls(line, options.pause)
            say("Alle Anrufe gespielt. Weitere Anrufe: "
                f"echo 'call 4711 301234567' | nc 127.0.0.1 {line.control_port}")
        if not options.calls_only:
            say("Ende mit Strg-C.")
            while program.poll() is None:
                time.sleep(0.5)
            say(f"Das Programm hat sich beendet (Code {program.returncode}).")
    except KeyboardInterrupt:
        print(flush=True)
        say("Beende ...")
    finally:
        if program is not None:
            stop_program(program)
        line.stop()
        box.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
