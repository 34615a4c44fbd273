#!/usr/bin/env python3
"""Generate the number tables and the default caller settings shipped in data/.

Usage, from the repository root (the source data lying in ../shared/data):

    python3 tools/make_tables.py --shared ../shared/data --out data

Without options the script finds ../shared/data and data/ relative to the
repository that holds it, so a plain ``python3 tools/make_tables.py`` does the
same from any working directory. One run rewrites every shipped data file:

    countries.txt       country calling codes ("43;Österreich")
    d01.txt ... d09.txt German area codes as dialled at home ("089;München"),
                        one file per digit after the leading 0
    oe.txt              Austrian area codes the same way ("0316;Graz")
    rufmon.ini          default caller display settings (40 lines)

Every file is Windows-1252 text with CR LF line ends; the table files hold one
"code;name" entry per line. The program looks a number up by taking the first
line, in file order, whose code begins the number, so each table is ordered
with every code before any shorter code that is a prefix of it; otherwise the
codes run in ascending order.

Inputs (all read-only):

- <shared>/geocoding-de-49.txt and <shared>/geocoding-de-43.txt: German and
  Austrian area codes with German place names ("49<code>|<name>"), from the
  geocoding resources of Google's libphonenumber (resources/geocoding/de/49.txt
  and 43.txt, snapshot of 2026-07-17), Apache License 2.0.
- <shared>/country-calling-codes.tsv: calling code, ISO 3166 region, whether
  the region is the main country for its code, and the leading-digits pattern
  telling regions of a shared code apart, from libphonenumber's
  resources/PhoneNumberMetadata.xml (same snapshot), Apache License 2.0.
- Country names in German from Debian's iso-codes package (LGPL 2.1 or later):
  /usr/share/iso-codes/json/iso_3166-1.json and the German catalogue
  /usr/share/locale/de/LC_MESSAGES/iso_3166-1.mo (--iso-json, --iso-mo). The
  German form of "common_name" is used where the entry has one; a common name
  that the catalogue does not translate is kept as it is when the German formal
  name merely qualifies it ("Iran" rather than "Iran, Islamische Republik"),
  else the German form of "name" is used; a name without any German entry is
  kept in English.
  Regions that iso-codes does not list (Ascension, Tristan da Cunha, Kosovo and
  the non-geographic codes of region "001") are named from EXTRA_REGION_NAMES
  and NON_GEOGRAPHIC_NAMES below.

How the sources become tables:

- Area codes: the leading "49" or "43" becomes "0" (4989|München gives
  089;München). No code is dropped. Should a code appear twice, the first entry
  in source order keeps its name and the others are reported and left out. The
  German source has no code beginning with 01 (those numbers are mobile and
  service numbers without a place), so d01.txt is written empty; the program
  only needs it to exist.
- Countries: a calling code used by one region gives one line, code and name.
  A code shared by several regions gives, for every region that is not the main
  one, a line per leading-digit prefix of that region (the pattern expanded into
  explicit digit strings: "268" under code 1 gives "1268;Antigua und Barbuda"),
  and then the main region's bare line ("1;Vereinigte Staaten"), which comes
  after all of them. The main region's own pattern adds nothing and is not
  written: its bare line already answers every number that no other region
  claims.
  A region of a shared code that is neither the main region nor has leading
  digits (Canada, Guernsey, Jersey, Cocos and Christmas Islands, Saint
  Barthélemy, Saint Martin, Mayotte, Western Sahara in this snapshot) cannot be
  told apart by its digits: its numbers take the main region's name, and the
  region gets no line (such a line could never be reached). The run reports it.
- Pattern expansion understands digits, character classes with ranges, "\\d",
  alternation, (non-capturing) groups and the quantifiers ?, {n} and {n,m}. An
  unbounded repeat (*, +, {n,}) ends the prefix at that point, since every
  number the pattern matches still begins with the digits before it. A pattern
  that would give more than MAX_PREFIXES prefixes, or one that matches every
  number, is treated as if the region had no leading digits.
- Names are written in Windows-1252. A character the code page lacks is
  transliterated (accents dropped, a few letters spelled out) and the run
  reports it; the present snapshot needs none.

The run prints what it reported on standard error and the files it wrote on
standard output; it stops with an error when an input is missing or malformed.
"""

from __future__ import annotations

import argparse
import gettext
import json
import sys
import unicodedata
from dataclasses import dataclass
from pathlib import Path

REPO_ROOT = Path(__file__).resolve().parent.parent
DEFAULT_SHARED = REPO_ROOT.parent / "shared" / "data"
DEFAULT_OUT = REPO_ROOT / "data"
DEFAULT_ISO_JSON = Path("/usr/share/iso-codes/json/iso_3166-1.json")
DEFAULT_ISO_MO = Path("/usr/share/locale/de/LC_MESSAGES/iso_3166-1.mo")

ENCODING = "cp1252"
LINE_END = b"\r\n"
MAX_PREFIXES = 1000

# Regions of the numbering metadata that iso-codes does not list.
EXTRA_REGION_NAMES = {
    "AC": "Ascension",
    "TA": "Tristan da Cunha",
    "XK": "Kosovo",
}

# Region "001" holds the calling codes that belong to no country.
NON_GEOGRAPHIC_NAMES = {
    "800": "Internationaler gebührenfreier Dienst",
    "808": "Internationaler Dienst mit geteilten Kosten",
    "870": "Inmarsat",
    "878": "Universeller persönlicher Telekommunikationsdienst",
    "881": "Globales mobiles Satellitensystem",
    "882": "Internationale Netze",
    "883": "Internationale Netze",
    "888": "Humanitäre Hilfe der Vereinten Nationen",
    "979": "Internationaler Mehrwertdienst",
}

# Letters that lose nothing readable when spelled out, for names outside the
# code page; everything else falls back to dropping accents.
TRANSLITERATIONS = {
    "ł": "l", "Ł": "L", "đ": "d", "Đ": "D", "ħ": "h", "Ħ": "H",
    "ı": "i", "ŀ": "l", "Ŀ": "L", "ŉ": "'n", "ĸ": "k",
    "ə": "e", "Ə": "E", "ʻ": "'", "ʼ": "'", "‐": "-", "‑": "-",
}

ROWS_OF_MSNS = 10

# Default caller display settings: box addresses come from the program
# settings and the second box is unknown; box message style 1, German area
# codes, popup messages, window stays put, PC popup on, calls without a number
# reported, date and time in the text; ten empty MSN rows, each reported on
# box 1 only.
DEFAULT_CALLER_SETTINGS = (
    ["", "", "1", "d", "p", "0", "1", "1", "1", "1"]
    + [" "] * ROWS_OF_MSNS
    + ["1", "0"] * ROWS_OF_MSNS
)


class Report:
    def __init__(self) -> None:
        self.notes: list[str] = []

    def note(self, text: str) -> None:
        self.notes.append(text)


@dataclass(frozen=True)
class Territory:
    calling_code: str
    region: str
    main: bool
    leading_digits: str


# ---------------------------------------------------------------- ordering

def order_key(code: str) -> str:
    """Sort key putting every code after all the codes it is a prefix of.

    A character above every digit closes each code, so "089" (key "089\\uffff")
    sorts after "0897" but before "09"; unrelated codes stay in ascending order.
    """
    return code + "\uffff"


def order_entries(entries: list[tuple[str, str]]) -> list[tuple[str, str]]:
    """Entries (code, name) in lookup order; equal codes keep their order."""
    return sorted(entries, key=lambda entry: order_key(entry[0]))


def without_duplicate_codes(entries: list[tuple[str, str]], what: str,
                            report: Report) -> list[tuple[str, str]]:
    seen: dict[str, str] = {}
    kept = []
    for code, name in entries:
        if code in seen:
            report.note(f"{what}: code {code} given twice; kept {seen[code]!r}, left out {name!r}")
            continue
        seen[code] = name
        kept.append((code, name))
    return kept


# ------------------------------------------------------- pattern expansion

class PatternError(ValueError):
    pass


class _PatternParser:
    """Expands a leading-digits regex into the digit strings it can begin with.

    Each result is (digits, closed): closed is False once an unbounded repeat
    has ended the prefix, after which nothing more is appended.
    """

    def __init__(self, pattern: str, limit: int) -> None:
        self.text = pattern
        self.pos = 0
        self.limit = limit

    def parse(self) -> list[tuple[str, bool]]:
        results = self.alternation()
        if self.pos != len(self.text):
            raise PatternError(f"unexpected {self.text[self.pos]!r} at {self.pos} in {self.text!r}")
        return results

    def peek(self) -> str:
        return self.text[self.pos] if self.pos < len(self.text) else ""

    def take(self) -> str:
        ch = self.peek()
        if not ch:
            raise PatternError(f"pattern {self.text!r} ends early")
        self.pos += 1
        return ch

    def check_size(self, results: list) -> list:
        if len(results) > self.limit:
            raise PatternError(f"pattern {self.text!r} gives more than {self.limit} prefixes")
        return results

    def alternation(self) -> list[tuple[str, bool]]:
        results = self.sequence()
        while self.peek() == "|":
            self.take()
            results = _unique(results + self.sequence())
        return self.check_size(results)

    def sequence(self) -> list[tuple[str, bool]]:
        results = [("", True)]
        while self.peek() not in ("", "|", ")"):
            results = self.join(results, self.repeated_atom())
        return results

    def join(self, heads: list[tuple[str, bool]], tails: list[tuple[str, bool]]) -> list[tuple[str, bool]]:
        joined = []
        for head, closed in heads:
            if closed:
                joined.extend((head + tail, tail_closed) for tail, tail_closed in tails)
            else:
                joined.append((head, False))
        return self.check_size(_unique(joined))

    def repeated_atom(self) -> list[tuple[str, bool]]:
        atom = self.atom()
        ch = self.peek()
        if ch == "?":
            self.take()
            return _unique([("", True)] + atom)
        if ch == "*":
            self.take()
            return [("", False)]
        if ch == "+":
            self.take()
            return _unique([(digits, False) for digits, _ in atom])
        if ch == "{":
            self.take()
            low, high = self.bounds()
            results: list[tuple[str, bool]] = []
            for count in range(low, (high if high is not None else low) + 1):
                results = _unique(results + self.power(atom, count))
            if high is None:
                results = _unique([(digits, False) for digits, _ in results])
            return self.check_size(results)
        return atom

    def bounds(self) -> tuple[int, int | None]:
        low = self.number()
        if self.peek() == "}":
            self.take()
            return low, low
        if self.take() != ",":
            raise PatternError(f"bad repeat in {self.text!r}")
        if self.peek() == "}":
            self.take()
            return low, None
        high = self.number()
        if self.take() != "}" or high < low:
            raise PatternError(f"bad repeat in {self.text!r}")
        return low, high

    def number(self) -> int:
        start = self.pos
        while self.peek().isdigit():
            self.pos += 1
        if start == self.pos:
            raise PatternError(f"bad repeat in {self.text!r}")
        return int(self.text[start:self.pos])

    def power(self, atom: list[tuple[str, bool]], count: int) -> list[tuple[str, bool]]:
        results = [("", True)]
        for _ in range(count):
            results = self.join(results, atom)
        return results

    def atom(self) -> list[tuple[str, bool]]:
        ch = self.take()
        if ch.isdigit():
            return [(ch, True)]
        if ch == "[":
            return [(d, True) for d in self.char_class()]
        if ch == "\\":
            if self.take() != "d":
                raise PatternError(f"unsupported escape in {self.text!r}")
            return [(d, True) for d in "0123456789"]
        if ch == "(":
            if self.text.startswith("?:", self.pos):
                self.pos += 2
            inner = self.alternation()
            if self.take() != ")":
                raise PatternError(f"unbalanced group in {self.text!r}")
            return inner
        raise PatternError(f"unsupported {ch!r} in {self.text!r}")

    def char_class(self) -> list[str]:
        digits: list[str] = []
        if self.peek() == "^":
            raise PatternError(f"negated class in {self.text!r}")
        while True:
            ch = self.take()
            if ch == "]":
                break
            if ch == "\\" and self.take() == "d":
                digits.extend("0123456789")
                continue
            if not ch.isdigit():
                raise PatternError(f"unsupported {ch!r} in a class of {self.text!r}")
            if self.peek() == "-" and self.text[self.pos + 1:self.pos + 2] != "]":
                self.take()
                last = self.take()
                if not last.isdigit() or last < ch:
                    raise PatternError(f"bad range in {self.text!r}")
                digits.extend(chr(c) for c in range(ord(ch), ord(last) + 1))
            else:
                digits.append(ch)
        if not digits:
            raise PatternError(f"empty class in {self.text!r}")
        return list(dict.fromkeys(digits))


def _unique(items: list) -> list:
    return list(dict.fromkeys(items))


def expand_leading_digits(pattern: str, limit: int = MAX_PREFIXES) -> list[str]:
    """The shortest set of digit prefixes that a leading-digits pattern begins with.

    "6[0-4]|7" gives ["60", "61", "62", "63", "64", "7"]. A prefix that begins
    with another prefix of the set is left out, since the shorter one covers it.
    An empty result string means the pattern matches every number.
    """
    prefixes = _unique([digits for digits, _ in _PatternParser(pattern, limit).parse()])
    return [p for p in prefixes
            if not any(q != p and p.startswith(q) for q in prefixes)]


# ----------------------------------------------------------------- names

def to_code_page(name: str, what: str, report: Report) -> str:
    try:
        name.encode(ENCODING)
        return name
    except UnicodeEncodeError:
        pass
    out = []
    for ch in name:
        try:
            ch.encode(ENCODING)
            out.append(ch)
            continue
        except UnicodeEncodeError:
            pass
        if ch in TRANSLITERATIONS:
            out.append(TRANSLITERATIONS[ch])
            continue
        base = "".join(c for c in unicodedata.normalize("NFKD", ch) if not unicodedata.combining(c))
        try:
            base.encode(ENCODING)
        except UnicodeEncodeError:
            base = ""
        if not base:
            raise SystemExit(f"{what}: cannot write {ch!r} of {name!r} in {ENCODING}")
        out.append(base)
    result = "".join(out)
    report.note(f"{what}: {name!r} written as {result!r}")
    return result


class CountryNames:
    def __init__(self, iso_json: Path, iso_mo: Path) -> None:
        with iso_json.open(encoding="utf-8") as f:
            entries = json.load(f)["3166-1"]
        self.entries = {e["alpha_2"]: e for e in entries}
        with iso_mo.open("rb") as f:
            self.catalogue = gettext.GNUTranslations(f)

    def german(self, english: str) -> str | None:
        translated = self.catalogue.gettext(english)
        return translated if translated != english else None

    def name(self, territory: Territory) -> str:
        if territory.region == "001":
            if territory.calling_code not in NON_GEOGRAPHIC_NAMES:
                raise SystemExit(f"no name for non-geographic code {territory.calling_code}")
            return NON_GEOGRAPHIC_NAMES[territory.calling_code]
        if territory.region in EXTRA_REGION_NAMES:
            return EXTRA_REGION_NAMES[territory.region]
        entry = self.entries.get(territory.region)
        if entry is None:
            raise SystemExit(f"region {territory.region} is neither in iso-codes nor in EXTRA_REGION_NAMES")
        common = entry.get("common_name")
        if common:
            german = self.german(common)
            if german:
                return german
        german = self.german(entry["name"])
        if common and (not german or german.startswith(common + ",")):
            # "Iran, Islamische Republik" and the like: the short name needs no
            # translation, and the catalogue only has the formal one.
            return common
        return german or entry["name"]


# ----------------------------------------------------------------- inputs

def read_geocoding(path: Path, country_code: str) -> list[tuple[str, str]]:
    """(code as dialled at home, name) in source order."""
    entries = []
    with path.open(encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.rstrip("\r\n")
            if not line.strip() or line.startswith("#"):
                continue
            code, sep, name = line.partition("|")
            if not sep or not code.isdigit() or not code.startswith(country_code) \
                    or len(code) <= len(country_code) or not name.strip():
                raise SystemExit(f"{path}:{number}: unexpected line {line!r}")
            entries.append(("0" + code[len(country_code):], name))
    return entries


def read_territories(path: Path) -> list[Territory]:
    territories = []
    with path.open(encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.rstrip("\r\n")
            if not line.strip() or line.startswith("#"):
                continue
            fields = line.split("\t")
            fields += [""] * (4 - len(fields))
            code, region, main, digits = fields[:4]
            if not code.isdigit() or not region or main not in ("true", "false") or len(fields) > 4:
                raise SystemExit(f"{path}:{number}: unexpected line {line!r}")
            territories.append(Territory(code, region, main == "true", digits.strip()))
    return territories


# ----------------------------------------------------------------- tables

def area_tables(german: list[tuple[str, str]], austrian: list[tuple[str, str]],
                report: Report) -> dict[str, list[tuple[str, str]]]:
    tables: dict[str, list[tuple[str, str]]] = {f"d0{x}.txt": [] for x in range(1, 10)}
    for code, name in without_duplicate_codes(german, "geocoding-de-49", report):
        file_name = f"d{code[:2]}.txt"
        if file_name not in tables:
            raise SystemExit(f"German code {code} belongs in no table")
        tables[file_name].append((code, to_code_page(name, f"d{code[:2]}.txt", report)))
    tables["oe.txt"] = [(code, to_code_page(name, "oe.txt", report))
                        for code, name in without_duplicate_codes(austrian, "geocoding-de-43", report)]
    return {file_name: order_entries(entries) for file_name, entries in tables.items()}


def country_entries(territories: list[Territory], names: CountryNames,
                    report: Report) -> list[tuple[str, str]]:
    by_code: dict[str, list[Territory]] = {}
    for territory in territories:
        by_code.setdefault(territory.calling_code, []).append(territory)

    entries: list[tuple[str, str]] = []
    for code, group in by_code.items():
        if len(group) == 1:
            entries.append((code, names.name(group[0])))
            continue
        mains = [t for t in group if t.main]
        if len(mains) != 1:
            raise SystemExit(f"calling code {code} is shared by {len(group)} regions "
                             f"but has {len(mains)} main regions")
        for territory in group:
            if territory.main:
                continue
            prefixes: list[str] = []
            if territory.leading_digits:
                try:
                    prefixes = expand_leading_digits(territory.leading_digits)
                except PatternError as error:
                    report.note(f"+{code} {territory.region}: {error}; treated as without leading digits")
                if "" in prefixes:
                    report.note(f"+{code} {territory.region}: pattern {territory.leading_digits!r} "
                                "matches every number; treated as without leading digits")
                    prefixes = []
            if not prefixes:
                report.note(f"+{code} {territory.region} ({names.name(territory)}) cannot be told "
                            f"apart from {mains[0].region}; no line of its own")
                continue
            entries.extend((code + prefix, names.name(territory)) for prefix in prefixes)
        entries.append((code, names.name(mains[0])))

    entries = [(code, to_code_page(name, "countries.txt", report)) for code, name in entries]
    return order_entries(without_duplicate_codes(entries, "countries", report))


# ----------------------------------------------------------------- output

def encode_lines(lines: list[str]) -> bytes:
    return b"".join(line.encode(ENCODING) + LINE_END for line in lines)


def table_bytes(entries: list[tuple[str, str]]) -> bytes:
    return encode_lines([f"{code};{name}" for code, name in entries])


def build_files(shared: Path, iso_json: Path, iso_mo: Path, report: Report) -> dict[str, bytes]:
    for path in (shared / "geocoding-de-49.txt", shared / "geocoding-de-43.txt",
                 shared / "country-calling-codes.tsv", iso_json, iso_mo):
        if not path.is_file():
            raise SystemExit(f"missing input {path}")
    german = read_geocoding(shared / "geocoding-de-49.txt", "49")
    austrian = read_geocoding(shared / "geocoding-de-43.txt", "43")
    territories = read_territories(shared / "country-calling-codes.tsv")
    names = CountryNames(iso_json, iso_mo)

    files = {"countries.txt": table_bytes(country_entries(territories, names, report))}
    for file_name, entries in area_tables(german, austrian, report).items():
        files[file_name] = table_bytes(entries)
    files["rufmon.ini"] = encode_lines(DEFAULT_CALLER_SETTINGS)
    return files


def main(argv: list[str] | None = None) -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--shared", type=Path, default=DEFAULT_SHARED,
                        help="folder with the libphonenumber extracts (default: %(default)s)")
    parser.add_argument("--out", type=Path, default=DEFAULT_OUT,
                        help="folder to write the data files to (default: %(default)s)")
    parser.add_argument("--iso-json", type=Path, default=DEFAULT_ISO_JSON,
                        help="iso-codes ISO 3166-1 list (default: %(default)s)")
    parser.add_argument("--iso-mo", type=Path, default=DEFAULT_ISO_MO,
                        help="German iso-codes catalogue (default: %(default)s)")
    args = parser.parse_args(argv)

    report = Report()
    files = build_files(args.shared, args.iso_json, args.iso_mo, report)
    args.out.mkdir(parents=True, exist_ok=True)
    for file_name, data in files.items():
        (args.out / file_name).write_bytes(data)
        print(f"{args.out / file_name}: {data.count(LINE_END)} lines")
    for text in report.notes:
        print(text, file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
