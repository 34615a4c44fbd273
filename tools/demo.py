#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Fernpult demo: the program with simulated call sources and a simulated box.

Run through scripts/demo.sh, which installs what is missing and builds first.
This script

* makes a program directory of its own (default: demo-run/ in the source
  tree) with the built program, its data files and settings for the
  simulators: box address 127.0.0.1:<port>, caller display on at start, an MSN
  table and a phone book with examples;
* starts the box simulator (HTTP, loopback), the line simulator (CAPI over
  TCP), the router call monitor simulator and the caller-id server (NCID)
  simulator in this process, all on loopback, and the program beside them,
  with HOME pointing into the demo directory, whose .capi20rc leads libcapi20
  to the line simulator;
* plays the calls through each call source in turn, starting the program anew
  with another fernpult.ini for each: a few calls over the ISDN line
  (national, international, withheld, to an MSN that is not in the table),
  one through the router's call monitor, and one through the caller-id
  server, this time to a box that speaks Enigma2; it shows what reaches the
  box in the terminal. The box simulator's on-screen display is at
  http://127.0.0.1:<port>/osd.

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
import call_monitor_simulator  # noqa: E402
import line_simulator  # noqa: E402
import loopback  # noqa: E402
import ncid_simulator  # noqa: E402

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


def write_equipment(directory, source="capi", address="", box_type="enigma1"):
    (directory / "fernpult.ini").write_text(
        f"[Anrufquelle]\nArt={source}\nAdresse={address}\n[Box1]\nTyp={box_type}\n[Box2]\nTyp=enigma1\n",
        encoding="utf-8")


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


def play_call_monitor_call(monitor, pause):
    say("Anruf über den Router-Anrufmonitor: 0301234567 an 4711, am Telefon angenommen")
    call = monitor.ring("0301234567", "4711")
    time.sleep(pause)
    monitor.connect(call, 1, "0301234567")
    time.sleep(pause / 2)
    monitor.disconnect(call, 42)
    time.sleep(pause / 2)


def play_ncid_call(server, pause):
    say("Anruf über den Caller-ID-Server an eine Enigma2-Box: 0043316123456 an 4712, nicht angenommen")
    server.cid("0043316123456", name="FRANZ", line="4712")
    time.sleep(pause)
    server.end("0043316123456", line="4712")
    time.sleep(pause / 2)


def run_round(directory, title, wait_ready, play, pause):
    """Starts the program, waits until it listens to the source, plays; the program is returned."""
    say(title)
    program = start_program(directory)
    if not wait_ready():
        say("Das Programm hat die Anrufquelle nicht erreicht.")
        return program
    time.sleep(2)
    play(pause)
    return program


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
    monitor = call_monitor_simulator.CallMonitorSimulator(port=0, control_port=0).start()
    ncid = ncid_simulator.NcidSimulator(port=0, control_port=0, log_entries=3).start()
    program = None
    loopback.end_on_signals()
    try:
        box_address = f"127.0.0.1:{box.port}"
        directory = options.directory
        prepare(directory, options.build_dir, box_address, line.capi_port)
        say(f"Programmverzeichnis: {directory}")
        say(f"Box-Simulator: {box.url} (Bildschirmanzeige: {box.url}osd)")
        say(f"Leitungs-Simulator: CAPI 127.0.0.1:{line.capi_port}, Steuerung 127.0.0.1:{line.control_port}")
        say(f"Anrufmonitor-Simulator: 127.0.0.1:{monitor.port}, Steuerung 127.0.0.1:{monitor.control_port}")
        say(f"NCID-Simulator: 127.0.0.1:{ncid.port}, Steuerung 127.0.0.1:{ncid.control_port}")

        write_equipment(directory)
        program = run_round(directory, "1. Runde: ISDN-Leitung über CAPI, Enigma1-Box",
                            lambda: line.wait_for_applications(1, 60, listening=True),
                            lambda pause: play_calls(line, pause), options.pause)
        stop_program(program)

        write_equipment(directory, "fritzbox", f"127.0.0.1:{monitor.port}")
        program = run_round(directory, "2. Runde: Router-Anrufmonitor (wie FRITZ!Box, Port 1012), Enigma1-Box",
                            lambda: monitor.wait_for_clients(1, 60),
                            lambda pause: play_call_monitor_call(monitor, pause), options.pause)
        stop_program(program)

        # The server replays its call log of three calls first: none of them may reach the TV.
        write_equipment(directory, "ncid", f"127.0.0.1:{ncid.port}", "enigma2")
        program = run_round(directory, "3. Runde: Caller-ID-Server (NCID, Port 3333), Enigma2-Box",
                            lambda: ncid.wait_for_clients(1, 60),
                            lambda pause: play_ncid_call(ncid, pause), options.pause)
        say("Alle Anrufe gespielt. Weitere Anrufe: "
            f"echo 'cid 0301234567 --line 4711' | nc 127.0.0.1 {ncid.control_port}")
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
        for simulator in (ncid, monitor, line, box):
            simulator.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
