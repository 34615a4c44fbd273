# SPDX-License-Identifier: GPL-3.0-or-later
import re
import shutil
import struct
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree
import zlib
from pathlib import Path

HERE = Path(__file__).resolve().parent
REPO = HERE.parent.parent
DIST = REPO / "dist" / "linux"

APP_ID = "de.fernpult.Fernpult"
DESKTOP = DIST / f"{APP_ID}.desktop"
METAINFO = DIST / f"{APP_ID}.metainfo.xml"
ICONS = DIST / "icons" / "hicolor"
SVG = ICONS / "scalable" / "apps" / f"{APP_ID}.svg"
PNG_SIZES = [16, 32, 48, 64, 128, 256]

TIMEOUT = 60


def png_path(size):
    return ICONS / f"{size}x{size}" / "apps" / f"{APP_ID}.png"


def need_tool(test, tool, package):
    path = shutil.which(tool)
    if path is None:
        test.skipTest(f"{tool} is not installed (Debian package {package})")
    return path


def png_chunks(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("no PNG signature")
    pos = 8
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if len(body) != length or zlib.crc32(kind + body) != struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])[0]:
            raise ValueError(f"broken {kind!r} chunk")
        yield kind, body
        pos += 12 + length


def png_rgba(data):
    """(width, height, rows of RGBA bytes) of an 8-bit RGBA, non-interlaced PNG."""
    header = None
    packed = b""
    for kind, body in png_chunks(data):
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            packed += body
    width, height, depth, colour, _, _, interlace = header
    if (depth, colour, interlace) != (8, 6, 0):
        raise ValueError(f"not 8-bit RGBA without interlace: {header}")
    raw = zlib.decompress(packed)
    stride = width * 4
    rows = []
    previous = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - 4] if x >= 4 else 0
            up = previous[x]
            corner = previous[x - 4] if x >= 4 else 0
            if kind == 1:
                line[x] = (line[x] + left) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + up) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                guess = left + up - corner
                near = min((abs(guess - left), 0, left), (abs(guess - up), 1, up),
                           (abs(guess - corner), 2, corner))[2]
                line[x] = (line[x] + near) & 0xFF
        rows.append(bytes(line))
        previous = line
    return width, height, rows


def desktop_entries():
    entries = {}
    group = None
    for line in DESKTOP.read_text(encoding="utf-8").splitlines():
        if line.startswith("["):
            group = line
        elif group == "[Desktop Entry]" and "=" in line:
            key, value = line.split("=", 1)
            entries[key] = value
    return entries


class Validators(unittest.TestCase):
    def test_desktop_file_passes_desktop_file_validate(self):
        tool = need_tool(self, "desktop-file-validate", "desktop-file-utils")
        result = subprocess.run([tool, str(DESKTOP)], capture_output=True, text=True, timeout=TIMEOUT)
        # Errors, warnings and hints all come out as text; a clean file gives none.
        self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""))

    def test_metainfo_passes_appstreamcli_validate(self):
        tool = need_tool(self, "appstreamcli", "appstream")
        result = subprocess.run([tool, "validate", "--no-net", "--no-color", str(METAINFO)],
                                capture_output=True, text=True, timeout=TIMEOUT)
        output = result.stdout + result.stderr
        self.assertEqual(result.returncode, 0, output)
        self.assertEqual([line for line in output.splitlines() if re.match(r"[EW]:", line)], [], output)


class Files(unittest.TestCase):
    def test_one_id_names_launcher_icon_and_metainfo(self):
        entries = desktop_entries()
        self.assertEqual(entries["Icon"], APP_ID)
        self.assertEqual(entries["Terminal"], "false")
        root = ElementTree.parse(METAINFO).getroot()
        self.assertEqual(root.findtext("id"), APP_ID)
        self.assertEqual(root.findtext("launchable[@type='desktop-id']"), DESKTOP.name)
        self.assertTrue(SVG.is_file(), SVG)

    def test_launcher_starts_the_program_the_build_makes(self):
        target = re.search(r"add_executable\((\w+)", (REPO / "src" / "CMakeLists.txt").read_text()).group(1)
        self.assertEqual(desktop_entries()["Exec"], target)
        root = ElementTree.parse(METAINFO).getroot()
        self.assertEqual(root.findtext("provides/binary"), target)

    def test_german_texts(self):
        entries = desktop_entries()
        for key in ("Name", "Comment", "GenericName", "Keywords"):
            with self.subTest(key=key):
                self.assertTrue(entries.get(key), f"{key} without English fallback")
                self.assertTrue(entries.get(f"{key}[de]"), f"{key} without German text")
        lang = "{http://www.w3.org/XML/1998/namespace}lang"
        root = ElementTree.parse(METAINFO).getroot()
        for path in ("summary", "description/p", "description/ul/li"):
            with self.subTest(element=path):
                langs = [element.get(lang) for element in root.iterfind(path)]
                self.assertIn(None, langs)
                self.assertIn("de", langs)

    def test_icon_pngs_have_their_sizes(self):
        for size in PNG_SIZES:
            with self.subTest(size=size):
                width, height, rows = png_rgba(png_path(size).read_bytes())
                self.assertEqual((width, height, len(rows)), (size, size, size))
                # The corners stay transparent, as in the program's own icon.
                self.assertEqual(rows[0][3], 0)
                self.assertEqual(rows[-1][-1], 0)

    def test_icon_pngs_are_rendered_from_the_svg(self):
        tool = need_tool(self, "rsvg-convert", "librsvg2-bin")
        with tempfile.TemporaryDirectory() as tmp:
            for size in PNG_SIZES:
                with self.subTest(size=size):
                    fresh = Path(tmp) / f"{size}.png"
                    subprocess.run([tool, "--width", str(size), "--height", str(size),
                                    "--output", str(fresh), str(SVG)], check=True, timeout=TIMEOUT)
                    _, _, expected = png_rgba(fresh.read_bytes())
                    _, _, committed = png_rgba(png_path(size).read_bytes())
                    # Other librsvg versions may shade edges a little differently,
                    # so a stale PNG shows as a large difference, not any.
                    difference = sum(abs(a - b) for row_a, row_b in zip(expected, committed)
                                     for a, b in zip(row_a, row_b)) / (size * size * 4)
                    self.assertLess(difference, 2.0, "run dist/linux/render-icons.sh")

    def test_release_is_the_cmake_project_version(self):
        cmake = (REPO / "CMakeLists.txt").read_text()
        version = re.search(r"project\(\s*\w+\s+VERSION\s+([0-9.]+)", cmake).group(1)
        releases = ElementTree.parse(METAINFO).getroot().findall("releases/release")
        self.assertTrue(releases, "no release entry")
        self.assertEqual(releases[0].get("version"), version)
        self.assertRegex(releases[0].get("date", ""), r"^\d{4}-\d{2}-\d{2}$")


if __name__ == "__main__":
    unittest.main()
