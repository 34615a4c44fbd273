# SPDX-License-Identifier: GPL-3.0-or-later
"""Every source file of the project names its licence in its first lines, so
that a file taken out of the tree still says under which terms it may be used."""

import os
import unittest

TOP = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
FOLDERS = ["src", "tests", "bench", "tools", "scripts", "cmake", ".ci"]
SKIPPED = {os.path.join("tests", "fuzz", "corpus")}
TAG = "SPDX-License-Identifier: GPL-3.0-or-later"


def is_source(name):
    return name.endswith((".h", ".cpp", ".in", ".py", ".sh", ".cmake", ".supp")) or name in ("CMakeLists.txt", "run")


def sources():
    yield os.path.join(TOP, "CMakeLists.txt")
    for folder in FOLDERS:
        for path, folders, files in os.walk(os.path.join(TOP, folder)):
            folders[:] = [f for f in folders
                          if os.path.relpath(os.path.join(path, f), TOP) not in SKIPPED and f != "__pycache__"]
            for name in files:
                if is_source(name):
                    yield os.path.join(path, name)


class LicenceHeaders(unittest.TestCase):
    def test_every_source_names_its_licence(self):
        missing = []
        for path in sources():
            with open(path, encoding="utf-8") as f:
                head = [f.readline() for _ in range(3)]
            if not any(TAG in line for line in head):
                missing.append(os.path.relpath(path, TOP))
        self.assertEqual(missing, [], "files without the licence line in their first three lines")


if __name__ == "__main__":
    unittest.main()
