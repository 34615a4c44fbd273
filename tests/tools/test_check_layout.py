# SPDX-License-Identifier: GPL-3.0-or-later
"""The layout check finds circles between folders at any depth, the rooms
inside src/core/callerid among them."""

import io
import os
import sys
import tempfile
import unittest
from contextlib import redirect_stdout

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import check_layout  # noqa: E402


def tree(files):
    top = tempfile.mkdtemp()
    for path, text in files.items():
        full = os.path.join(top, "src", path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)
    return top


def run(top):
    out = io.StringIO()
    with redirect_stdout(out):
        code = check_layout.main([top])
    return code, out.getvalue()


class Rooms(unittest.TestCase):
    def test_circle_between_rooms_is_reported(self):
        top = tree({
            "core/callerid/capi/call_decoder.h": '#include "core/callerid/handling/caller_settings.h"\n',
            "core/callerid/handling/caller_settings.h": "#pragma once\n",
            "core/callerid/handling/call_handler.h": '#include "core/callerid/capi/call_decoder.h"\n',
        })
        code, out = run(top)
        self.assertEqual(code, 1)
        self.assertIn("core/callerid/capi <-> core/callerid/handling", out)
        self.assertIn("core/callerid/capi -> core/callerid/handling (core/callerid/capi/call_decoder.h)", out)

    def test_rooms_in_one_direction_hold(self):
        top = tree({
            "core/callerid/capi/call_decoder.h": "#pragma once\n",
            "core/callerid/handling/call_handler.h": '#include "core/callerid/capi/call_decoder.h"\n',
        })
        code, out = run(top)
        self.assertEqual(code, 0, out)
        self.assertIn("no circles", out)


if __name__ == "__main__":
    unittest.main()
