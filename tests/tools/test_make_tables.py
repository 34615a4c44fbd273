import importlib.util
import io
import sys
import tempfile
import unittest
from contextlib import redirect_stderr, redirect_stdout
from pathlib import Path

HERE = Path(__file__).resolve().parent
REPO = HERE.parent.parent
SCRIPT = REPO / "tools" / "make_tables.py"

_location = importlib.util.spec_from_file_location("make_tables", SCRIPT)
make_tables = importlib.util.module_from_spec(_location)
sys.modules["make_tables"] = make_tables
_location.loader.exec_module(make_tables)


def first_match(entries, number):
    for code, name in entries:
        if number.startswith(code):
            return name
    return None


class Ordering(unittest.TestCase):
    def assert_no_code_after_its_prefix(self, codes):
        for i, code in enumerate(codes):
            for earlier in codes[:i]:
                self.assertFalse(code.startswith(earlier),
                                 f"{code} comes after its prefix {earlier} in {codes}")

    def test_longer_codes_come_before_their_prefixes(self):
        cases = [
            ["08", "089", "0897"],
            ["0897", "089", "08"],
            ["089", "08", "0897", "0891", "09", "0811", "081"],
            ["1", "1268", "1242", "18001", "1809", "20", "212"],
            ["43", "4316", "431", "43162"],
        ]
        for codes in cases:
            with self.subTest(codes=codes):
                ordered = [c for c, _ in make_tables.order_entries([(c, c) for c in codes])]
                self.assertEqual(sorted(ordered), sorted(codes))
                self.assert_no_code_after_its_prefix(ordered)

    def test_unrelated_codes_stay_ascending(self):
        ordered = [c for c, _ in make_tables.order_entries(
            [("09", ""), ("0897", ""), ("030", ""), ("089", ""), ("0711", "")])]
        self.assertEqual(ordered, ["030", "0711", "0897", "089", "09"])

    def test_first_match_finds_the_longest_code(self):
        entries = make_tables.order_entries(
            [("08", "Oberbayern"), ("089", "München"), ("0897", "Nord")])
        self.assertEqual(first_match(entries, "0891234"), "München")
        self.assertEqual(first_match(entries, "08971"), "Nord")
        self.assertEqual(first_match(entries, "0861"), "Oberbayern")

    def test_duplicate_codes_keep_the_first_name(self):
        report = make_tables.Report()
        kept = make_tables.without_duplicate_codes(
            [("089", "München"), ("030", "Berlin"), ("089", "Muenchen")], "test", report)
        self.assertEqual(kept, [("089", "München"), ("030", "Berlin")])
        self.assertEqual(len(report.notes), 1)
        self.assertIn("089", report.notes[0])


class PatternExpansion(unittest.TestCase):
    def test_expands_to_digit_prefixes(self):
        cases = [
            ("268", ["268"]),
            ("6[0-4]|7", ["60", "61", "62", "63", "64", "7"]),
            ("8001|8[024]9", ["8001", "809", "829", "849"]),
            ("74576|(?:16|7[56])24", ["74576", "1624", "7524", "7624"]),
            ("[347]", ["3", "4", "7"]),
            ("1[03-5]", ["10", "13", "14", "15"]),
            ("12?3", ["13", "123"]),
            ("5\\d", [f"5{d}" for d in range(10)]),
            ("9[12]{2}", ["911", "912", "921", "922"]),
            ("3[01]{1,2}", ["30", "31"]),
            # Nothing after an unbounded repeat narrows the prefix any further.
            ("1(?:2|3)*4", ["1"]),
            ("45+6", ["45"]),
            # A prefix covered by a shorter one of the same pattern adds nothing.
            ("7|71|8", ["7", "8"]),
        ]
        for pattern, expected in cases:
            with self.subTest(pattern=pattern):
                self.assertEqual(make_tables.expand_leading_digits(pattern), expected)

    def test_rejects_what_it_cannot_expand(self):
        for pattern in ["[^1]", "1.", "(12", "[a-c]", "1{2", "[5-3]"]:
            with self.subTest(pattern=pattern):
                with self.assertRaises(make_tables.PatternError):
                    make_tables.expand_leading_digits(pattern)

    def test_too_wide_a_pattern_is_refused(self):
        with self.assertRaises(make_tables.PatternError):
            make_tables.expand_leading_digits("\\d{4}", limit=1000)
        self.assertEqual(len(make_tables.expand_leading_digits("\\d{3}", limit=1000)), 1000)


class FakeNames:
    def name(self, territory):
        return {"US": "Vereinigte Staaten", "CA": "Kanada", "AG": "Antigua und Barbuda",
                "DO": "Dominikanische Republik", "RU": "Russische Föderation",
                "KZ": "Kasachstan", "AT": "Österreich", "XX": "Beispiel"}[territory.region]


class CountryTable(unittest.TestCase):
    def build(self, rows):
        report = make_tables.Report()
        territories = [make_tables.Territory(*row) for row in rows]
        return make_tables.country_entries(territories, FakeNames(), report), report

    def test_shared_code(self):
        entries, report = self.build([
            ("1", "AG", False, "268"),
            ("1", "CA", False, ""),
            ("1", "DO", False, "8001|8[024]9"),
            ("1", "US", True, ""),
            ("43", "AT", False, ""),
            ("7", "KZ", False, "7"),
            ("7", "RU", True, "[3489]"),
        ])
        self.assertEqual(entries, [
            ("1268", "Antigua und Barbuda"),
            ("18001", "Dominikanische Republik"),
            ("1809", "Dominikanische Republik"),
            ("1829", "Dominikanische Republik"),
            ("1849", "Dominikanische Republik"),
            ("1", "Vereinigte Staaten"),
            ("43", "Österreich"),
            ("77", "Kasachstan"),
            ("7", "Russische Föderation"),
        ])
        self.assertTrue(any("CA" in note for note in report.notes))

    def test_shared_code_without_a_main_region_stops_the_run(self):
        with self.assertRaises(SystemExit):
            self.build([("1", "AG", False, "268"), ("1", "CA", False, "")])

    def test_unexpandable_pattern_leaves_the_region_to_the_main_one(self):
        entries, report = self.build([("1", "XX", False, "[^2]"), ("1", "US", True, "")])
        self.assertEqual(entries, [("1", "Vereinigte Staaten")])
        self.assertTrue(any("XX" in note for note in report.notes))


class Output(unittest.TestCase):
    def test_code_page_and_line_ends(self):
        data = make_tables.table_bytes([("089", "München"), ("43", "Österreich")])
        self.assertEqual(data, b"089;M\xfcnchen\r\n43;\xd6sterreich\r\n")

    def test_names_outside_the_code_page_are_transliterated_and_reported(self):
        report = make_tables.Report()
        self.assertEqual(make_tables.to_code_page("Łódź", "t", report), "Lódz")
        self.assertEqual(make_tables.to_code_page("Constanța", "t", report), "Constanta")
        self.assertEqual(make_tables.to_code_page("Köln", "t", report), "Köln")
        self.assertEqual(len(report.notes), 2)
        with self.assertRaises(SystemExit):
            make_tables.to_code_page("北京", "t", report)

    def test_default_caller_settings(self):
        lines = make_tables.encode_lines(make_tables.DEFAULT_CALLER_SETTINGS).split(b"\r\n")
        self.assertEqual(lines[-1], b"")
        lines = lines[:-1]
        self.assertEqual(len(lines), 40)
        self.assertEqual(lines[:10], [b"", b"", b"1", b"d", b"p", b"0", b"1", b"1", b"1", b"1"])
        self.assertEqual(lines[10:20], [b" "] * 10)
        self.assertEqual(lines[20:], [b"1", b"0"] * 10)

    def test_geocoding_codes_are_dialled_with_zero(self):
        with tempfile.TemporaryDirectory() as tmp:
            source = Path(tmp) / "49.txt"
            source.write_text("# comment\n\n4989|München\n49211|Düsseldorf\n", encoding="utf-8")
            self.assertEqual(make_tables.read_geocoding(source, "49"),
                             [("089", "München"), ("0211", "Düsseldorf")])
            source.write_text("4389|Wien\n", encoding="utf-8")
            with self.assertRaises(SystemExit):
                make_tables.read_geocoding(source, "49")


class ShippedFiles(unittest.TestCase):
    SHIPPED = ["countries.txt"] + [f"d0{x}.txt" for x in range(1, 10)] + ["oe.txt", "rufmon.ini"]

    INPUTS = [make_tables.DEFAULT_SHARED / "geocoding-de-49.txt",
              make_tables.DEFAULT_SHARED / "geocoding-de-43.txt",
              make_tables.DEFAULT_SHARED / "country-calling-codes.tsv"]

    def need_source_data(self):
        missing = [str(p) for p in self.INPUTS if not p.is_file()]
        if missing:
            self.skipTest(f"source data not found: {', '.join(missing)}")

    @staticmethod
    def shipped_codes(name):
        text = (REPO / "data" / name).read_bytes().decode("cp1252")
        return [line.split(";", 1)[0] for line in text.split("\r\n")[:-1]]

    def test_no_source_code_is_dropped(self):
        self.need_source_data()
        german = set()
        for x in range(1, 10):
            german.update(self.shipped_codes(f"d0{x}.txt"))
        austrian = set(self.shipped_codes("oe.txt"))
        for path, prefix, shipped in ((self.INPUTS[0], "49", german), (self.INPUTS[1], "43", austrian)):
            for code, _ in make_tables.read_geocoding(path, prefix):
                self.assertIn(code, shipped, f"{code} from {path.name}")
        countries = set(self.shipped_codes("countries.txt"))
        for territory in make_tables.read_territories(self.INPUTS[2]):
            self.assertIn(territory.calling_code, countries)

    def test_regenerating_reproduces_the_committed_files(self):
        self.need_source_data()
        if not make_tables.DEFAULT_ISO_JSON.is_file() or not make_tables.DEFAULT_ISO_MO.is_file():
            self.skipTest("iso-codes is not installed (needs iso_3166-1.json and its German catalogue)")
        with tempfile.TemporaryDirectory() as tmp:
            with redirect_stdout(io.StringIO()), redirect_stderr(io.StringIO()):
                self.assertEqual(make_tables.main(["--out", tmp]), 0)
            written = sorted(p.name for p in Path(tmp).iterdir())
            self.assertEqual(written, sorted(self.SHIPPED))
            for name in self.SHIPPED:
                with self.subTest(file=name):
                    self.assertEqual((Path(tmp) / name).read_bytes(),
                                     (REPO / "data" / name).read_bytes(),
                                     f"data/{name} differs from the script's output")


if __name__ == "__main__":
    unittest.main()
