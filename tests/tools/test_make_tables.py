# SPDX-License-Identifier: GPL-3.0-or-later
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


class PatternReading(unittest.TestCase):
    def test_whole_numbers_and_their_beginnings(self):
        # pattern, numbers it matches, numbers it does not, beginnings of a match, dead ends
        cases = [
            ("268", ["268"], ["26", "2680", "269"], ["", "2", "26"], ["3", "2681"]),
            ("6[0-4]|7", ["60", "64", "7"], ["65", "6", "70"], ["6"], ["65", "8"]),
            ("(?:16|7[56])24", ["1624", "7524", "7624"], ["7724", "162"], ["75"], ["77"]),
            ("5\\d{2}", ["500", "599"], ["50", "5000"], ["59"], ["4", "5000"]),
            ("9[12]{2}", ["911", "912", "921", "922"], ["913", "91"], ["92"], ["93"]),
            ("3[01]{1,2}", ["30", "31", "300", "311"], ["3", "3000", "32"], ["30"], ["302"]),
            ("12?3", ["13", "123"], ["12", "1223"], ["12"], ["14"]),
            ("1(?:2|3)*4", ["14", "124", "12324"], ["1", "125"], ["1232"], ["15"]),
            ("45+6", ["456", "4556"], ["46", "45"], ["4555"], ["46"]),
            ("7\\d{2,}", ["700", "70000000"], ["70"], ["7"], ["8"]),
            ("(?:[2-8]\\d|90)\\d{8}|3\\d{6}", ["4165550123", "3101234", "9021234567"],
             ["31012345", "9121234567"], ["3101234"], ["91", "1"]),
        ]
        for pattern, matching, other, beginnings, dead in cases:
            automaton = make_tables.PatternAutomaton(pattern)
            for number in matching:
                with self.subTest(pattern=pattern, number=number):
                    self.assertTrue(automaton.matches(number))
            for number in other:
                with self.subTest(pattern=pattern, number=number):
                    self.assertFalse(automaton.matches(number))
            for digits in beginnings + matching:
                with self.subTest(pattern=pattern, begins=digits):
                    self.assertTrue(automaton.begins(digits))
            for digits in dead:
                with self.subTest(pattern=pattern, begins=digits):
                    self.assertFalse(automaton.begins(digits))

    def test_rejects_what_it_cannot_read(self):
        for pattern in ["[^1]", "1.", "(12", "[a-c]", "1{2", "[5-3]", "1{3,2}", "\\w", "[]"]:
            with self.subTest(pattern=pattern):
                with self.assertRaises(make_tables.PatternError):
                    make_tables.PatternAutomaton(pattern)


class FakeNames:
    def name(self, territory):
        return {"US": "Vereinigte Staaten", "CA": "Kanada", "AG": "Antigua und Barbuda",
                "DO": "Dominikanische Republik", "RU": "Russische Föderation",
                "KZ": "Kasachstan", "AT": "Österreich", "XX": "Beispiel",
                "GP": "Guadeloupe", "BL": "Saint-Barthélemy", "MF": "Saint-Martin",
                "IT": "Italien", "VA": "Vatikanstadt"}[territory.region]


Kind = make_tables.NumberKind
Rule = make_tables.RegionRule

# A small North America: the United States and Canada told apart by their area
# codes, with toll-free numbers that both have and that the United States,
# asked first, take; Canada's 7-digit service numbers 310xxxx begin 10-digit
# numbers of area code 310 in the United States.
NANP_TOLL_FREE = Kind("8(?:00|88)[2-9]\\d{6}", (10,))
NANP_RULES = {
    ("1", "US"): Rule("", Kind("[2-9]\\d{9}", (10,)),
                      (Kind("(?:212|310|646)[2-9]\\d{6}", (10,)), NANP_TOLL_FREE), main=True),
    ("1", "CA"): Rule("", Kind("[2-9]\\d{9}|3\\d{6}", (7, 10)),
                      (Kind("(?:416|647)[2-9]\\d{6}", (10,)), NANP_TOLL_FREE, Kind("310\\d{4}", (7,)))),
    ("1", "AG"): Rule("268", Kind("[2-9]\\d{9}", (10,))),
    ("1", "DO"): Rule("8001|8[024]9", Kind("[2-9]\\d{9}", (10,))),
}
NANP_ROWS = [("1", "AG", False, "268"), ("1", "CA", False, ""),
             ("1", "DO", False, "8001|8[024]9"), ("1", "US", True, "")]
FRENCH_ANTILLES_GENERAL = Kind("590\\d{6}", (9,))
FRENCH_ANTILLES_RULES = {
    ("590", "GP"): Rule("", FRENCH_ANTILLES_GENERAL, (Kind("590(?:[028][0-6])\\d{4}"),), main=True),
    ("590", "BL"): Rule("", FRENCH_ANTILLES_GENERAL, (Kind("590(?:2[7-9]|87)\\d{4}"),)),
    ("590", "MF"): Rule("", FRENCH_ANTILLES_GENERAL, (Kind("590(?:0[79]|87)\\d{4}"),)),
}
FRENCH_ANTILLES_ROWS = [("590", "BL", False, ""), ("590", "GP", True, ""), ("590", "MF", False, "")]


class CountryTable(unittest.TestCase):
    def build(self, rows, rules):
        report = make_tables.Report()
        territories = [make_tables.Territory(*row) for row in rows]
        return make_tables.country_entries(territories, FakeNames(), rules, report), report

    def test_shared_codes_split_by_the_region_rules(self):
        rules = {**NANP_RULES,
                 ("7", "RU"): Rule("3[04-689]|[489]", main=True),
                 ("7", "KZ"): Rule("33|7")}
        entries, report = self.build(NANP_ROWS + [
            ("43", "AT", False, ""),
            ("7", "KZ", False, "33|7"),
            ("7", "RU", True, "3[04-689]|[489]"),
        ], rules)
        self.assertEqual(entries, [
            ("1268", "Antigua und Barbuda"),
            # 3100xxxxxx and 3101xxxxxx are no numbers of Los Angeles, so only
            # the Canadian service numbers begin that way.
            ("13100", "Kanada"),
            ("13101", "Kanada"),
            # No other region has numbers under 14 here; Canada, told apart by
            # its patterns alone, takes the shortest prefix that is its own.
            ("14", "Kanada"),
            ("1647", "Kanada"),
            ("18001", "Dominikanische Republik"),
            ("1809", "Dominikanische Republik"),
            ("1829", "Dominikanische Republik"),
            ("1849", "Dominikanische Republik"),
            ("1", "Vereinigte Staaten"),
            ("43", "Österreich"),
            ("733", "Kasachstan"),
            ("77", "Kasachstan"),
            ("7", "Russische Föderation"),
        ])
        self.assertEqual(report.notes, [])

    def test_regions_taking_the_same_numbers_leave_them_to_the_one_asked_first(self):
        entries, _ = self.build(FRENCH_ANTILLES_ROWS, FRENCH_ANTILLES_RULES)
        self.assertEqual(entries, [
            ("59059007", "Saint-Martin"),
            ("59059009", "Saint-Martin"),
            ("59059027", "Saint-Barthélemy"),
            ("59059028", "Saint-Barthélemy"),
            ("59059029", "Saint-Barthélemy"),
            ("59059087", "Saint-Barthélemy"),
            ("590", "Guadeloupe"),
        ])

    def test_region_whose_numbers_the_main_region_takes_first_gets_no_line(self):
        lengths = (6, 7, 8, 9)
        rules = {("39", "IT"): Rule("", Kind("0\\d{5,8}", lengths), (Kind("06\\d{4,7}"),), main=True),
                 ("39", "VA"): Rule("06698", Kind("0\\d{5,8}", lengths))}
        entries, report = self.build([("39", "IT", True, ""), ("39", "VA", False, "06698")], rules)
        self.assertEqual(entries, [("39", "Italien")])
        self.assertTrue(any("VA" in note and "no line" in note for note in report.notes))

    def test_numbers_that_only_their_length_tells_apart_go_to_the_region_asked_first(self):
        # Italy's numbers have 6 to 9 digits, the Vatican's 10 to 12; under
        # 06698 every Italian number begins Vatican ones.
        rules = {("39", "IT"): Rule("", Kind("0\\d{5,8}", (6, 7, 8, 9)), (Kind("06\\d{4,7}"),),
                                    main=True),
                 ("39", "VA"): Rule("06698", Kind("0\\d{9,11}", (10, 11, 12)))}
        rows = [("39", "IT", True, ""), ("39", "VA", False, "06698")]
        self.assertEqual(self.build(rows, rules)[0], [("39", "Italien")])
        # Without the Italian numbers there, the Vatican's are told apart again.
        rules[("39", "IT")] = Rule("", Kind("0\\d{5,8}", (6, 7, 8, 9)), (Kind("06[0-5]\\d{3,6}"),),
                                   main=True)
        self.assertEqual(self.build(rows, rules)[0], [("3906698", "Vatikanstadt"), ("39", "Italien")])

    def test_disagreement_with_the_calling_code_list_is_reported(self):
        rows = [("7", "KZ", False, "7"), ("7", "RU", True, "[3489]")]
        entries, report = self.build(rows, {("7", "RU"): Rule("3[04-689]|[489]", main=True),
                                            ("7", "KZ"): Rule("33|7", main=True)})
        self.assertEqual(entries, [("733", "Kasachstan"), ("77", "Kasachstan"),
                                   ("7", "Russische Föderation")])
        self.assertEqual(sum("leading digits" in note for note in report.notes), 2)
        self.assertTrue(any("KZ" in note and "main region" in note for note in report.notes))

    def test_region_unknown_to_the_rules_keeps_the_listed_leading_digits(self):
        entries, report = self.build(NANP_ROWS, {("1", "US"): NANP_RULES[("1", "US")]})
        self.assertEqual(entries, [
            ("1268", "Antigua und Barbuda"),
            ("18001", "Dominikanische Republik"),
            ("1809", "Dominikanische Republik"),
            ("1829", "Dominikanische Republik"),
            ("1849", "Dominikanische Republik"),
            ("1", "Vereinigte Staaten"),
        ])
        for region in ("AG", "CA", "DO"):
            self.assertTrue(any(f"+1 {region}: no region rules" in note for note in report.notes), region)
        self.assertTrue(any("CA" in note and "no line" in note for note in report.notes))

    def test_shared_code_without_a_main_region_stops_the_run(self):
        with self.assertRaises(SystemExit):
            self.build([("1", "AG", False, "268"), ("1", "CA", False, "")], NANP_RULES)

    def test_unreadable_pattern_leaves_the_region_to_the_main_one(self):
        entries, report = self.build([("1", "XX", False, "[^2]"), ("1", "US", True, "")],
                                     {("1", "XX"): Rule("[^2]"), ("1", "US"): Rule(main=True)})
        self.assertEqual(entries, [("1", "Vereinigte Staaten")])
        self.assertTrue(any("XX" in note and "negated class" in note for note in report.notes))

    def test_missing_phonenumbers_says_what_to_install(self):
        saved = sys.modules.get("phonenumbers")
        sys.modules["phonenumbers"] = None  # the import fails as if it were not installed
        try:
            with self.assertRaises(SystemExit) as raised:
                make_tables.libphonenumber_rules({"1"}, make_tables.Report())
        finally:
            if saved is None:
                del sys.modules["phonenumbers"]
            else:
                sys.modules["phonenumbers"] = saved
        self.assertIn("apt-get install python3-phonenumbers", str(raised.exception))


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


def shipped_countries():
    text = (REPO / "data" / "countries.txt").read_bytes().decode("cp1252")
    return [tuple(line.split(";", 1)) for line in text.split("\r\n")[:-1]]


def country_of(entries, callernr):
    """The country the program names for a dialled number: international
    numbers only, "00" dropped, then the first line whose code begins it."""
    if len(callernr) <= 4 or not callernr.startswith("00"):
        return None
    return first_match(entries, callernr[2:])


def need_phonenumbers(test):
    if importlib.util.find_spec("phonenumbers") is None:
        test.skipTest(f"python3-phonenumbers is not installed for {sys.executable} "
                      "(only needed to regenerate the tables)")


class ShippedCountryTable(unittest.TestCase):
    def test_regions_sharing_a_calling_code(self):
        cases = [
            ("0014165550123", "Kanada"),
            ("0016135550123", "Kanada"),
            ("0012125550123", "Vereinigte Staaten"),
            ("0013105550123", "Vereinigte Staaten"),
            ("0018765550123", "Jamaika"),
            ("0012685550123", "Antigua und Barbuda"),
            ("00441481256789", "Guernsey"),
            ("00447781123456", "Guernsey"),
            ("00441534123456", "Jersey"),
            ("00447624123456", "Insel Man"),
            ("00442079460000", "Vereinigtes Königreich"),
            ("00447912123456", "Vereinigtes Königreich"),
            ("0061891621234", "Kokos-(Keeling-)Inseln"),
            ("0061891641234", "Weihnachtsinseln"),
            ("0061212345678", "Australien"),
            ("0061412345678", "Australien"),
            ("00590590271234", "Saint-Barthélemy"),
            ("00590590071234", "Saint Martin (Französischer Teil)"),
            ("00590590201234", "Guadeloupe"),
            ("00262269601234", "Mayotte"),
            ("00262639123456", "Mayotte"),
            ("00262262123456", "Réunion"),
            ("0077012345678", "Kasachstan"),
            ("0074951234567", "Russische Föderation"),
            ("00212528812345", "Westsahara"),
            ("00212522123456", "Marokko"),
            ("00390669812345", "Heiliger Stuhl (Staat Vatikanstadt)"),
            ("0039061234567", "Italien"),
            ("0043316123", "Österreich"),
            ("0041", None),
            ("4416123456", None),
        ]
        entries = shipped_countries()
        for number, name in cases:
            with self.subTest(number=number):
                self.assertEqual(country_of(entries, number), name)

    def test_example_numbers_name_the_region_libphonenumber_gives(self):
        need_phonenumbers(self)
        if not make_tables.DEFAULT_ISO_JSON.is_file() or not make_tables.DEFAULT_ISO_MO.is_file():
            self.skipTest("iso-codes is not installed (needs iso_3166-1.json and its German catalogue)")
        import phonenumbers
        from phonenumbers import PhoneMetadata
        names = make_tables.CountryNames(make_tables.DEFAULT_ISO_JSON, make_tables.DEFAULT_ISO_MO)
        entries = shipped_countries()
        for code, regions in phonenumbers.COUNTRY_CODE_TO_REGION_CODE.items():
            if len(regions) < 2:
                continue
            for region in regions:
                metadata = PhoneMetadata.metadata_for_region(region)
                for kind in make_tables.LIBPHONENUMBER_KINDS:
                    desc = getattr(metadata, kind)
                    if desc is None or not desc.example_number:
                        continue
                    number = phonenumbers.parse(f"+{code}{desc.example_number}")
                    owner = phonenumbers.region_code_for_number(number)
                    expected = names.name(make_tables.Territory(str(code), owner, False, ""))
                    with self.subTest(region=region, kind=kind, number=desc.example_number):
                        self.assertEqual(country_of(entries, f"00{code}{desc.example_number}"), expected)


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
        need_phonenumbers(self)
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
