#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Generate the number tables and the default caller settings shipped in data/.

Usage, from the repository root (the source data lying in ../shared/data):

    python3 tools/make_tables.py --shared ../shared/data --out data

It needs libphonenumber's Python port, Debian's python3-phonenumbers
(apt-get install python3-phonenumbers), and so Debian's own python3.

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
- libphonenumber's region rules for the calling codes that several regions
  share: the leading digits of each region and the number patterns of each kind
  of number (fixed line, mobile, toll free ...), from Debian's
  python3-phonenumbers (the Python port of libphonenumber, Apache License 2.0).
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
  A code shared by several regions is split the way libphonenumber decides
  which region a number belongs to: the regions are asked in turn, the main one
  first and then the others in the order of their region codes; a region with
  leading digits takes every number they begin, any other takes the numbers
  valid for it (matching its general pattern and the pattern of one kind of
  number). Each region but the main one then gets a line for every shortest
  prefix under which all the numbers that any region takes are its own
  ("1416;Kanada", "1268;Antigua und Barbuda", "441481;Guernsey"), and the main
  region's bare line ("1;Vereinigte Staaten") comes after all of them and
  answers every other number. A region with leading digits is named by them and
  nothing shorter. Where a number is itself the beginning of longer numbers of
  another region (the 7-digit Canadian service numbers 310xxxx beside the
  10-digit numbers of Los Angeles), no prefix can tell them apart, and the
  region asked first keeps them all.
  The regions and the main region of each code come from the calling code list;
  where the list and the region rules disagree, the run reports it, and for the
  leading digits the rules win (they belong with the patterns they were made
  for). A region the rules do not know is told apart by the list's leading
  digits alone; a region left without any line of its own is reported.
- Patterns are read by a small automaton that understands digits, character
  classes with ranges, "\\d", alternation, (non-capturing) groups and the
  quantifiers ?, *, +, {n}, {n,} and {n,m}; a pattern with anything else is
  reported and left out.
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
DIGITS = "0123456789"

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


# ------------------------------------------------------------------ patterns

class PatternError(ValueError):
    pass


# A parsed pattern is a tree of tuples:
#   ("digit", "0123")             one digit out of the set
#   ("seq", (tree, ...))          the parts one after the other
#   ("alt", (tree, ...))          any one of the parts
#   ("repeat", tree, low, high)   low to high times; high None for no bound

class _PatternParser:
    """Parses the number patterns of the numbering metadata.

    They use digits, character classes with ranges, "\\d", alternation,
    (non-capturing) groups and the quantifiers ?, *, +, {n}, {n,} and {n,m};
    anything else is refused rather than guessed at.
    """

    def __init__(self, pattern: str) -> None:
        self.text = pattern
        self.pos = 0

    def parse(self) -> tuple:
        tree = self.alternation()
        if self.pos != len(self.text):
            raise PatternError(f"unexpected {self.text[self.pos]!r} at {self.pos} in {self.text!r}")
        return tree

    def peek(self) -> str:
        return self.text[self.pos] if self.pos < len(self.text) else ""

    def take(self) -> str:
        ch = self.peek()
        if not ch:
            raise PatternError(f"pattern {self.text!r} ends early")
        self.pos += 1
        return ch

    def alternation(self) -> tuple:
        parts = [self.sequence()]
        while self.peek() == "|":
            self.take()
            parts.append(self.sequence())
        return parts[0] if len(parts) == 1 else ("alt", tuple(parts))

    def sequence(self) -> tuple:
        parts = []
        while self.peek() not in ("", "|", ")"):
            parts.append(self.repeated_atom())
        return ("seq", tuple(parts))

    def repeated_atom(self) -> tuple:
        atom = self.atom()
        ch = self.peek()
        if ch == "?":
            self.take()
            return ("repeat", atom, 0, 1)
        if ch == "*":
            self.take()
            return ("repeat", atom, 0, None)
        if ch == "+":
            self.take()
            return ("repeat", atom, 1, None)
        if ch == "{":
            self.take()
            low, high = self.bounds()
            return ("repeat", atom, low, high)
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

    def atom(self) -> tuple:
        ch = self.take()
        if ch.isdigit():
            return ("digit", ch)
        if ch == "[":
            return ("digit", self.char_class())
        if ch == "\\":
            if self.take() != "d":
                raise PatternError(f"unsupported escape in {self.text!r}")
            return ("digit", DIGITS)
        if ch == "(":
            if self.text.startswith("?:", self.pos):
                self.pos += 2
            inner = self.alternation()
            if self.take() != ")":
                raise PatternError(f"unbalanced group in {self.text!r}")
            return inner
        raise PatternError(f"unsupported {ch!r} in {self.text!r}")

    def char_class(self) -> str:
        digits: list[str] = []
        if self.peek() == "^":
            raise PatternError(f"negated class in {self.text!r}")
        while True:
            ch = self.take()
            if ch == "]":
                break
            if ch == "\\" and self.take() == "d":
                digits.extend(DIGITS)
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
        return "".join(dict.fromkeys(digits))


class PatternAutomaton:
    """Reads a number against a pattern one digit at a time.

    A state stands for everything the digits read so far leave possible; two
    prefixes in the same state are alike for every ending, which is what lets
    the region split below look at each kind of prefix once instead of at every
    number. DEAD means no number beginning with the digits read can match.
    """

    DEAD = -1

    def __init__(self, pattern: str) -> None:
        tree = _PatternParser(pattern).parse()
        self._moves: list[list[tuple[str, int]]] = []
        self._empty: list[list[int]] = []
        entry = self._new_node()
        self._final = self._build(tree, entry)
        self._sets: list[frozenset[int]] = []
        self._ids: dict[frozenset[int], int] = {}
        self._steps: dict[tuple[int, str], int] = {}
        self.start = self._state(self._closure({entry}))

    def _new_node(self) -> int:
        self._moves.append([])
        self._empty.append([])
        return len(self._moves) - 1

    def _branch(self, entry: int, tree: tuple) -> int:
        # Every part starts on a node of its own, so that the loop of one
        # repeat can never lead into a sibling of the part it repeats.
        start = self._new_node()
        self._empty[entry].append(start)
        return self._build(tree, start)

    def _build(self, tree: tuple, entry: int) -> int:
        kind = tree[0]
        if kind == "digit":
            end = self._new_node()
            self._moves[entry].append((tree[1], end))
            return end
        if kind == "seq":
            for part in tree[1]:
                entry = self._build(part, entry)
            return entry
        if kind == "alt":
            end = self._new_node()
            for part in tree[1]:
                self._empty[self._branch(entry, part)].append(end)
            return end
        _, atom, low, high = tree
        for _ in range(low):
            entry = self._branch(entry, atom)
        if high is None:
            loop = self._new_node()
            self._empty[entry].append(loop)
            self._empty[self._branch(loop, atom)].append(loop)
            return loop
        end = self._new_node()
        for _ in range(high - low):
            self._empty[entry].append(end)
            entry = self._branch(entry, atom)
        self._empty[entry].append(end)
        return end

    def _closure(self, nodes: set[int]) -> frozenset[int]:
        reached = set(nodes)
        todo = list(nodes)
        while todo:
            for target in self._empty[todo.pop()]:
                if target not in reached:
                    reached.add(target)
                    todo.append(target)
        return frozenset(reached)

    def _state(self, nodes: frozenset[int]) -> int:
        if nodes not in self._ids:
            self._ids[nodes] = len(self._sets)
            self._sets.append(nodes)
        return self._ids[nodes]

    def step(self, state: int, digit: str) -> int:
        if state == self.DEAD:
            return self.DEAD
        key = (state, digit)
        if key not in self._steps:
            targets = {target for node in self._sets[state]
                       for digits, target in self._moves[node] if digit in digits}
            self._steps[key] = self._state(self._closure(targets)) if targets else self.DEAD
        return self._steps[key]

    def read(self, digits: str, state: int | None = None) -> int:
        state = self.start if state is None else state
        for digit in digits:
            state = self.step(state, digit)
        return state

    def accepts(self, state: int) -> bool:
        return state != self.DEAD and self._final in self._sets[state]

    def matches(self, number: str) -> bool:
        return self.accepts(self.read(number))

    def begins(self, digits: str) -> bool:
        """Whether some number that the pattern matches begins with digits."""
        return self.read(digits) != self.DEAD


# ------------------------------------------------------------ shared codes

@dataclass(frozen=True)
class NumberKind:
    """One kind of number of a region (fixed line, mobile, toll free ...)."""
    pattern: str
    lengths: tuple[int, ...] = ()  # none: as long as the pattern allows


@dataclass(frozen=True)
class RegionRule:
    """How libphonenumber tells that a number of a shared calling code is the region's.

    A region with leading digits takes every number they begin (of a length its
    general pattern allows); any other takes the numbers valid for it, those
    matching its general pattern and one of its kinds. The regions of a code are
    asked in turn, the main one first.
    """
    leading_digits: str = ""
    general: NumberKind | None = None
    kinds: tuple[NumberKind, ...] = ()
    main: bool = False


class _RegionSplit:
    """Works out which digit prefixes of a shared calling code belong to which region.

    A prefix belongs to a region when every number beginning with it that any
    region takes is taken by that region, the regions being asked in turn as
    libphonenumber asks them. The search starts at the bare code and goes one
    digit deeper wherever numbers of more than one region remain, so every
    region ends up with the shortest prefixes that are wholly its own.
    """

    STICKY = -2  # a leading-digits state once the leading digits have matched

    def __init__(self, code: str, order: list[tuple[str, RegionRule]], report: Report) -> None:
        self.main = order[0][0]
        self.order = [region for region, _ in order]
        self.automata: list[PatternAutomaton] = []
        self.sticky: list[bool] = []
        by_pattern: dict[tuple[str, bool], int] = {}
        lengths: set[int] = set()

        def automaton(pattern: str, sticky: bool, what: str) -> int | None:
            if (pattern, sticky) not in by_pattern:
                try:
                    self.automata.append(PatternAutomaton(pattern))
                except PatternError as error:
                    report.note(f"+{code} {what}: {error}; left out")
                    return None
                self.sticky.append(sticky)
                by_pattern[(pattern, sticky)] = len(self.automata) - 1
            return by_pattern[(pattern, sticky)]

        # (region, automaton, lengths, kinds): with kinds the region takes the
        # numbers the automaton (its general pattern) and one kind match, else
        # those its leading digits begin; both only at the lengths given.
        self.tests: list[tuple[str, int, tuple[int, ...], list[tuple[int, tuple[int, ...]]]]] = []
        self.leads: dict[str, int] = {}
        for region, rule in order:
            general = rule.general
            general_lengths = general.lengths if general else ()
            lengths.update(general_lengths)
            lead = automaton(rule.leading_digits, True, f"{region} leading digits") \
                if rule.leading_digits else None
            if lead is not None:
                self.tests.append((region, lead, general_lengths, []))
                self.leads[region] = lead
                continue
            if general is None:
                continue
            general_index = automaton(general.pattern, False, f"{region} general pattern")
            kinds = []
            for kind in rule.kinds:
                index = automaton(kind.pattern, False, f"{region} pattern")
                if index is not None:
                    kinds.append((index, kind.lengths or general_lengths))
                    lengths.update(kind.lengths)
            if general_index is not None and kinds:
                self.tests.append((region, general_index, general_lengths, kinds))
        # With no lengths to go by, libphonenumber's longest national number.
        self.max_length = max(lengths, default=17)
        self._labels: dict[tuple, frozenset[str]] = {}
        self._splits: dict[tuple, tuple[tuple[str, str], ...]] = {}

    def start(self) -> tuple:
        return self._settle(0, tuple(a.start for a in self.automata))

    def _settle(self, depth: int, states: tuple[int, ...]) -> tuple:
        return (depth, tuple(
            self.STICKY if sticky and (state == self.STICKY or automaton.accepts(state)) else state
            for automaton, sticky, state in zip(self.automata, self.sticky, states)))

    def step(self, state: tuple, digit: str) -> tuple:
        depth, states = state
        return self._settle(depth + 1, tuple(
            s if s == self.STICKY else automaton.step(s, digit)
            for automaton, s in zip(self.automata, states)))

    def region_of(self, state: tuple) -> str | None:
        """The region that takes the number read so far, if any takes it."""
        depth, states = state

        def fits(index: int, lengths: tuple[int, ...]) -> bool:
            return (not lengths or depth in lengths) and (
                states[index] == self.STICKY or self.automata[index].accepts(states[index]))

        for region, test, lengths, kinds in self.tests:
            if fits(test, lengths) and (not kinds or any(fits(i, l) for i, l in kinds)):
                return region
        return None

    def regions_below(self, state: tuple) -> frozenset[str]:
        """Every region that takes a number beginning with the digits read so far."""
        if state not in self._labels:
            depth, states = state
            found = set()
            if depth > 0 and (region := self.region_of(state)):
                found.add(region)
            if depth < self.max_length and any(s != PatternAutomaton.DEAD for s in states):
                for digit in DIGITS:
                    found |= self.regions_below(self.step(state, digit))
            self._labels[state] = frozenset(found)
        return self._labels[state]

    def _settled(self, state: tuple, region: str) -> bool:
        # A region with leading digits is named by them and nothing shorter,
        # even where no other region has numbers yet: those numbers are not
        # its own by libphonenumber's word.
        lead = self.leads.get(region)
        return lead is None or state[1][lead] == self.STICKY

    def prefixes(self, state: tuple | None = None) -> tuple[tuple[str, str], ...]:
        """(prefix, region) for every region but the main one, below the digits read."""
        state = self.start() if state is None else state
        if state not in self._splits:
            regions = self.regions_below(state)
            if not regions or regions == {self.main}:
                found: tuple[tuple[str, str], ...] = ()
            elif len(regions) == 1 and self._settled(state, region := next(iter(regions))):
                found = (("", region),)
            elif state[0] > 0 and self.region_of(state) is not None:
                # The digits read are a number of their own and begin longer
                # numbers of another region: no prefix tells them apart, so the
                # region asked first keeps them all.
                first = next(region for region in self.order if region in regions)
                found = () if first == self.main else (("", first),)
            else:
                found = tuple((digit + suffix, region) for digit in DIGITS
                              for suffix, region in self.prefixes(self.step(state, digit)))
            self._splits[state] = found
        return self._splits[state]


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
                    rules: dict[tuple[str, str], RegionRule],
                    report: Report) -> list[tuple[str, str]]:
    """Country lines; rules tells apart the regions of a shared code, by (code, region)."""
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
        order = mains + sorted((t for t in group if not t.main), key=lambda t: t.region)
        regions = []
        for territory in order:
            rule = rules.get((code, territory.region))
            if rule is None:
                report.note(f"+{code} {territory.region}: no region rules; told apart by its "
                            f"leading digits {territory.leading_digits!r} alone")
                rule = RegionRule(leading_digits=territory.leading_digits)
            else:
                if rule.main != territory.main:
                    report.note(f"+{code} {territory.region}: the calling code list and the region "
                                "rules disagree on the main region; the list's is used")
                if rule.leading_digits != territory.leading_digits:
                    report.note(f"+{code} {territory.region}: leading digits "
                                f"{territory.leading_digits!r} in the calling code list, "
                                f"{rule.leading_digits!r} in the region rules, which are used")
            regions.append((territory.region, rule))
        found: dict[str, list[str]] = {}
        for prefix, region in _RegionSplit(code, regions, report).prefixes():
            found.setdefault(region, []).append(prefix)
        for territory in order[1:]:
            prefixes = found.get(territory.region, [])
            if not prefixes:
                report.note(f"+{code} {territory.region} ({names.name(territory)}) cannot be told "
                            f"apart from {mains[0].region}; no line of its own")
            entries.extend((code + prefix, names.name(territory)) for prefix in prefixes)
        entries.append((code, names.name(mains[0])))

    entries = [(code, to_code_page(name, "countries.txt", report)) for code, name in entries]
    return order_entries(without_duplicate_codes(entries, "countries", report))


# Kinds of number libphonenumber asks about, in the order it asks.
LIBPHONENUMBER_KINDS = ("premium_rate", "toll_free", "shared_cost", "voip", "personal_number",
                        "pager", "uan", "voicemail", "fixed_line", "mobile")

MISSING_PHONENUMBERS = """\
Telling apart the regions that share a calling code needs libphonenumber's
region rules from its Python port. On Debian install it with

    apt-get install python3-phonenumbers

and run this script with Debian's own interpreter (/usr/bin/python3)."""


def libphonenumber_rules(codes: set[str], report: Report) -> dict[tuple[str, str], RegionRule]:
    """The region rules of libphonenumber for the given calling codes, by (code, region)."""
    try:
        import phonenumbers
        from phonenumbers import PhoneMetadata
    except ImportError:
        raise SystemExit(MISSING_PHONENUMBERS) from None

    def kind(desc) -> NumberKind | None:
        if desc is None or not desc.national_number_pattern:
            return None
        lengths = tuple(desc.possible_length or ())
        if lengths == (-1,):  # the region has no numbers of this kind
            return None
        return NumberKind(desc.national_number_pattern, lengths)

    report.note(f"regions sharing a calling code told apart by libphonenumber {phonenumbers.__version__}")
    rules = {}
    for code in sorted(codes):
        for region in phonenumbers.COUNTRY_CODE_TO_REGION_CODE.get(int(code), ()):
            metadata = PhoneMetadata.metadata_for_region(region)
            if metadata is None:
                continue
            kinds = (kind(getattr(metadata, name)) for name in LIBPHONENUMBER_KINDS)
            rules[(code, region)] = RegionRule(metadata.leading_digits or "",
                                               kind(metadata.general_desc),
                                               tuple(k for k in kinds if k),
                                               bool(metadata.main_country_for_code))
    return rules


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
    counts: dict[str, int] = {}
    for territory in territories:
        counts[territory.calling_code] = counts.get(territory.calling_code, 0) + 1
    rules = libphonenumber_rules({code for code, n in counts.items() if n > 1}, report)

    files = {"countries.txt": table_bytes(country_entries(territories, names, rules, report))}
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
