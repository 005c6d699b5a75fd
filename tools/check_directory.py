#!/usr/bin/env python3
"""Checks the two built-in lists of the operator directory against the
figures they must show (resources/directory/profile.txt), reading them the
way the program's loaders do.

Prints every figure with its expected value and exits with 1 when any differs.
Run from the project root: python3 tools/check_directory.py
"""

import datetime
import re
import sys
from collections import Counter
from pathlib import Path

from directory_profile import Profile

ROOT = Path(__file__).resolve().parent.parent
RANGES_PATH = ROOT / "resources" / "directory" / "ranges.txt"
LINKS_PATH = ROOT / "resources" / "directory" / "links.txt"

BEELINE = 'ОАО "Вымпел-Коммуникации"'
MTS = 'ОАО "Мобильные Телесистемы"'
MEGAFON = 'ОАО "Мегафон" '

# The loaders' patterns, compiled as the program compiles them.
FLAGS = re.IGNORECASE | re.MULTILINE
RANGE_PATTERNS = [re.compile(p.encode(), FLAGS) for p in (
    r"^(\d{3});",
    r"^\d{3};(\d{7});",
    r"^\d{3};\d{7};(\d{7});",
    r"^\d{3};\d{7};\d{7};(.+?);",
    r"^\d{3};\d{7};\d{7};.+?;(.+?);",
    r"^\d{3};\d{7};\d{7};.+?;.+?;(.+?)$",
)]
RANGE_WIDTHS = [3, 12, 12, 100, 100, 10]
LINK_PATTERN = re.compile(rb"^(.*?);(.*?);(.*?);(.*?)$", FLAGS)
LINK_WIDTHS = [100, 75, 75, 5]
BLANKS = bytes(range(33))

# Which operators each logo number stands for.
LOGO_OWNERS = {
    1: lambda op: op == BEELINE,
    2: lambda op: op == MTS,
    3: lambda op: op.startswith(MEGAFON),
    4: lambda op: op.endswith('филиал ОАО "ЦентрТелеком"'),
    5: lambda op: op == 'ЗАО "АКОС"',
    6: lambda op: op == 'ЗАО "Байкалвестком"',
    8: lambda op: op == 'ЗАО "Волгоград-GSM"',
    10: lambda op: op == 'ЗАО "Енисейтелеком"',
    11: lambda op: op == 'ЗАО "Кодотел"',
    12: lambda op: op == 'ЗАО "Нижегородская Сотовая Связь"',
    13: lambda op: op == 'ЗАО "Оренбург GSM"',
    14: lambda op: op == 'ЗАО "Пенза-GSM"',
    15: lambda op: op == 'ООО "Екатеринбург-2000"',
    16: lambda op: op == 'ОАО "Уралсвязьинформ"',
    17: lambda op: op == 'ОАО "Сотовая Связь Башкортостана"',
    18: lambda op: op in ('ОАО "СМАРТС"', 'ЗАО "Астрахань-GSM"', 'ЗАО "Шупашкар-GSM"'),
    19: lambda op: op.endswith('филиал ОАО "Сибирьтелеком"'),
    20: lambda op: op == 'ОАО "Северо-Западный Телеком"',
    21: lambda op: op == 'ОАО "Новая Телефонная Компания"',
    22: lambda op: op == 'ОАО "МТТ"',
    23: lambda op: op.endswith('филиал ОАО "Дальсвязь"'),
    24: lambda op: op == 'ОАО "ВолгаТелеком"',
    25: lambda op: op == 'ОАО "Алтайсвязь"',
    26: lambda op: op == 'ЗАО "Ярославль-GSM"',
    27: lambda op: op == 'ЗАО "Ульяновск GSM"',
    28: lambda op: op == 'ЗАО "СТелС"',
    29: lambda op: op == 'ЗАО "Тульская Сотовая Радиотелефонная Связь"',
    30: lambda op: op == 'ЗАО "Сотовый Телефон Кузбасса Джи Эс Эм"',
    31: lambda op: op == 'ЗАО "Сотел-Пенза"',
}


def read_lines(path):
    """The lines of a list as the string list hands them to the loaders."""
    data = path.read_bytes()
    data = data.split(b"\0", 1)[0]
    lines = re.split(rb"\r\n|\r|\n", data)
    if lines and lines[-1] == b"":
        lines.pop()
    return data, lines


def extract(pattern, line):
    """RegexExtract with the replacement \\1: the trimmed group of the last
    match, the empty text when there is none."""
    matches = list(pattern.finditer(line))
    return matches[-1].group(1).strip(BLANKS) if matches else b""


def text(b):
    return b.decode("cp1251")


class Range:
    def __init__(self, index, raw):
        self.index = index
        self.raw = raw
        fields = [extract(p, raw) for p in RANGE_PATTERNS]
        self.cut = any(len(v) > w for v, w in zip(fields, RANGE_WIDTHS))
        code, first, last, op, region, date = (text(v) for v in fields)
        self.code = code
        self.first = int(code + first) if first else None
        self.last = int(code + last) if last else None
        self.op, self.region, self.date = op, region, date
        self.key = f"{op} {region}"
        self.day = (datetime.datetime.strptime(date, "%d.%m.%Y").date()
                    if date else None)

    def contains(self, number):
        return self.first <= number <= self.last


class Link:
    def __init__(self, raw):
        self.raw = raw
        m = LINK_PATTERN.search(raw)
        groups = [m.group(i) for i in range(1, 5)] if m else [b""] * 4
        self.cut = any(len(g.strip(BLANKS)) > w for g, w in zip(groups, LINK_WIDTHS))
        self.raw_key = text(groups[0])
        self.key, self.site, self.sms, self.logo = (text(g.strip(BLANKS)) for g in groups)


class Report:
    def __init__(self):
        self.failures = 0

    def check(self, label, actual, expected):
        ok = actual == expected
        self.failures += not ok
        shown = f"{actual:,}" if isinstance(actual, int) and not isinstance(actual, bool) \
            else actual
        print(f"{'ok' if ok else 'MISMATCH':8} {label}: {shown}"
              + ("" if ok else f" (expected {expected})"))


def lookup(ranges, number):
    return next((r for r in ranges if r.contains(number)), None)


def union_figures(ranges):
    """Covered numbers, codes covered whole and maximal uncovered stretches."""
    by_code = {}
    for r in ranges:
        by_code.setdefault(int(r.code), []).append((r.first, r.last))
    covered = whole = gaps = gapped = 0
    for code, blocks in by_code.items():
        lo, hi = code * 10**7, code * 10**7 + 10**7 - 1
        pos, code_gaps = lo, 0
        for first, last in sorted(blocks):
            if first > pos:
                code_gaps += 1
            if last >= pos:
                covered += last + 1 - max(first, pos)
                pos = last + 1
        if pos <= hi:
            code_gaps += 1
        gaps += code_gaps
        whole += code_gaps == 0
        gapped += code_gaps > 0
    return covered, whole, gaps, gapped


def overlap_figures(ranges):
    """Overlapping pairs, pairs with the older line first, lines inside an earlier line."""
    pairs = wrong_order = inside = 0
    by_code = {}
    for r in ranges:
        by_code.setdefault(r.code, []).append(r)
    for rows in by_code.values():
        for j, b in enumerate(rows):
            for a in rows[:j]:
                if a.first <= b.last and b.first <= a.last:
                    pairs += 1
                    wrong_order += not (a.day and b.day and a.day > b.day)
            inside += any(a.first <= b.first and b.last <= a.last for a in rows[:j])
    return pairs, wrong_order, inside


def out_of_order(keys):
    """Fewest lines to take out so that the rest is in alphabetical order."""
    tails = []
    for key in (k.lower() for k in keys):
        lo, hi = 0, len(tails)
        while lo < hi:
            mid = (lo + hi) // 2
            if tails[mid] <= key:
                lo = mid + 1
            else:
                hi = mid
        tails[lo:lo + 1] = [key]
    return len(keys) - len(tails)


def check_ranges(report, profile, data, lines):
    p = profile
    ranges = [Range(i, raw) for i, raw in enumerate(lines)]
    total = p.number("range_lines")
    five_field = p.number("five_field_lines")
    report.check("range list bytes", len(data), p.number("range_bytes"))
    report.check("range lines", len(ranges), total)
    report.check("every line ends in CR LF", data.count(b"\r\n") == len(ranges)
                 and data.endswith(b"\r\n") and data.count(b"\r") == data.count(b"\n"), True)
    report.check("blank lines", sum(not raw for raw in lines), 0)
    report.check("codes", sorted({int(r.code) for r in ranges}) == sorted(p.codes("codes")), True)
    report.check("distinct codes", len({r.code for r in ranges}), p.number("code_count"))
    six = [r for r in ranges if r.region]
    five = [r for r in ranges if not r.region]
    report.check("six-field lines", sum(r.raw.count(b";") == 5 for r in six), total - five_field)
    report.check("five-field lines", sum(r.raw.count(b";") == 4 and r.op and not r.date
                                         for r in five), five_field)
    report.check("lines with first > last", sum(r.first > r.last for r in ranges), 0)
    report.check("blocks beginning at ...0000", sum(r.first % 10**4 == 0 for r in ranges),
                 p.number("blocks_from_0000"))
    report.check("blocks ending at ...9999", sum(r.last % 10**4 == 9999 for r in ranges),
                 p.number("blocks_to_9999"))
    sizes = [r.last + 1 - r.first for r in ranges]
    report.check("smallest block", min(sizes), p.number("smallest_block"))
    report.check("largest block", max(sizes), p.number("largest_block"))
    whole_codes = [str(c) for c in p.numbers("whole_code_lines")]
    owner = f'{p.text("whole_code_operator")};{p.text("whole_code_region")};'
    whole_lines = sorted(r.raw.decode("cp1251")[:40] for r in ranges
                         if r.last + 1 - r.first == 10**7)
    report.check("whole-code lines", whole_lines,
                 sorted(f"{code};0000000;9999999;{owner}"[:40] for code in whole_codes))
    report.check(f"lines in {' and '.join(whole_codes)}",
                 sum(r.code in whole_codes for r in ranges), len(whole_codes))
    covered, whole, gaps, gapped = union_figures(ranges)
    report.check("numbers covered", covered, p.number("numbers_covered"))
    report.check("codes covered whole", whole, p.number("codes_covered_whole"))
    report.check("uncovered stretches", gaps, p.number("uncovered_stretches"))
    report.check("codes with uncovered stretches", gapped,
                 p.number("code_count") - p.number("codes_covered_whole"))

    dated = [r for r in ranges if r.day]
    report.check("dated lines", len(dated), total - five_field)
    report.check("dates written DD.MM.YYYY",
                 all(re.fullmatch(r"\d\d\.\d\d\.\d{4}", r.date) for r in dated), True)
    earliest = min(r.day for r in dated)
    newest = max(r.day for r in dated)
    report.check("earliest date", earliest.strftime("%d.%m.%Y"), p.text("earliest_date"))
    report.check("lines with the earliest date", sum(r.day == earliest for r in dated),
                 p.number("earliest_date_lines"))
    report.check("newest date", newest.strftime("%d.%m.%Y"), p.text("newest_date"))
    report.check("lines with the newest date", [r.index for r in dated if r.day == newest],
                 list(range(p.number("newest_date_lines"))))
    recent_from = p.date("recent_from")
    recent = p.number("recent_lines")
    report.check(f"opening lines in {p.text('recent_from')}-{p.text('newest_date')}",
                 sum(r.day is not None and recent_from <= r.day <= newest
                     for r in ranges[:recent]), recent)
    report.check(f"later lines dated before {p.text('recent_from')}",
                 sum(r.day is None or r.day < recent_from for r in ranges[recent:]),
                 total - recent)
    report.check("oldest opening date", min(r.day for r in ranges[:recent]), recent_from)
    months = [(r.day.year, r.day.month) for r in ranges[:recent]]
    in_order = sum(a >= b for a, b in zip(months, months[1:]))
    report.check("opening lines mostly newest month first",
                 in_order >= 0.75 * (recent - 1), True)
    runs = [k for i, k in enumerate(r.key for r in ranges[recent:])
            if i == 0 or k != ranges[recent + i - 1].key]
    report.check("later lines grouped by operator and region", len(runs) == len(set(runs)), True)

    ops = Counter(r.op for r in six)
    regions = {r.region for r in six}
    report.check("distinct operators", len(ops), p.number("operators"))
    report.check("longest operator", max(map(len, ops)), p.number("longest_operator"))
    report.check("distinct regions", len(regions), p.number("regions"))
    report.check("longest region", max(map(len, regions)), p.number("longest_region"))
    largest = list(zip(p.texts("largest_operators"), p.numbers("largest_operator_lines")))
    report.check("largest operators", ops.most_common(len(largest)), largest)
    report.check("lines writing ТелеСистемы",
                 sum(p.text("misspelt_operator") == r.op for r in ranges),
                 p.number("misspelt_operator_lines"))
    report.check("fields cut by their columns", sum(r.cut for r in ranges), 0)
    report.check("fields with a blank at an end", sum(
        f != f.strip(" ") for raw in lines for f in text(raw).split(";")), 0)
    pairs, wrong_order, inside = overlap_figures(ranges)
    report.check("overlapping pairs", pairs, p.number("overlapping_pairs"))
    report.check("overlapping pairs with the older line first", wrong_order, 0)
    report.check("lines inside an earlier line", inside, p.number("lines_inside_earlier_line"))
    keys = Counter(r.key for r in ranges)
    report.check("distinct range keys", len(keys), p.number("range_keys"))
    report.check("longest range key", max(map(len, keys)), p.number("longest_range_key"))
    return ranges


def check_links(report, profile, data, lines, ranges):
    p = profile
    links = [Link(raw) for raw in lines]
    total = p.number("link_lines")
    report.check("link list bytes", len(data), p.number("link_bytes"))
    report.check("link lines", len(links), total)
    report.check("every line ends in CR LF", data.count(b"\r\n") == len(links)
                 and data.endswith(b"\r\n") and data.count(b"\r") == data.count(b"\n"), True)
    report.check("lines of four fields", sum(raw.count(b";") == 3 for raw in lines), total)
    report.check("distinct keys", len({l.key for l in links}), total)
    report.check("longest key", max(len(l.key) for l in links), p.number("longest_link_key"))
    report.check("keys with a blank at an end", [l.raw_key for l in links
                                                 if l.raw_key != l.raw_key.strip(" ")],
                 [p.text("blank_ended_link_key") + " "])
    report.check("other fields with a blank at an end", sum(
        f != f.strip(" ") for l in links for f in (l.site, l.sms, l.logo)), 0)
    report.check("site links", sum(bool(l.site) for l in links), p.number("site_links"))
    report.check("longest site link", max(len(l.site) for l in links),
                 p.number("longest_site_link"))
    report.check("SMS links", sum(bool(l.sms) for l in links), p.number("sms_links"))
    report.check("longest SMS link", max(len(l.sms) for l in links),
                 p.number("longest_sms_link"))
    report.check("links that are web addresses", all(
        re.fullmatch(r"http://[a-z0-9.-]+\.[a-z]+/\S*", u)
        for l in links for u in (l.site, l.sms) if u), True)
    report.check("SMS link without site link", sum(bool(l.sms and not l.site) for l in links), 0)
    report.check("lines with neither link nor logo",
                 sum(not (l.site or l.sms or l.logo) for l in links),
                 p.number("lines_without_links_or_logo"))
    report.check("lines without logo", sum(not l.logo for l in links),
                 p.number("lines_without_logo"))
    logos = Counter(int(l.logo) for l in links if l.logo)
    report.check("logo numbers used", sorted(logos), list(range(1, p.number("logos") + 1)))
    report.check("longest logo number", max(len(l.logo) for l in links),
                 len(str(p.number("logos"))))
    report.check("lines with logo 7", logos[7], p.number("logo_7_lines"))
    report.check("lines with logo 9", logos[9], p.number("logo_9_lines"))
    report.check("fields cut by their columns", sum(l.cut for l in links), 0)
    report.check("lines out of alphabetical order", out_of_order([l.key for l in links]),
                 p.number("lines_out_of_order"))

    regions = {r.region for r in ranges if r.region}
    def operator(key):
        return next(key[: -len(reg) - 1] for reg in sorted(regions, key=len, reverse=True)
                    if key.endswith(" " + reg))
    owners_ok = all(owns(operator(l.key)) == (l.logo == str(n))
                    for l in links for n, owns in LOGO_OWNERS.items())
    report.check("logo numbers follow the logo table", owners_ok, True)
    group7 = {operator(l.key) for l in links if l.logo == "7"}
    report.check("operators with logo 7", len(group7), p.number("logo_7_operators"))
    report.check("named operators with logo 7", {'ЗАО "Вотек Мобайл"',
                 'ЗАО "Смоленская Сотовая Связь"', 'ОАО "Санкт-Петербург Телеком"'} <= group7, True)
    group9 = {operator(l.key) for l in links if l.logo == "9"}
    report.check("operators with logo 9 include Дельта Телеком and Астарта",
                 'ЗАО "Дельта Телеком"' in group9
                 and sum(op.startswith('ЗАО "Астарта" ') for op in group9) > 1, True)

    link_keys = {l.key: l for l in links}
    range_keys = Counter(r.key for r in ranges)
    unlinked = sorted(k for k in range_keys if k not in link_keys)
    five_keys = sorted(r.key for r in ranges if not r.region)
    report.check("range keys with a link line", len(range_keys) - len(unlinked),
                 p.number("range_keys") - p.number("range_keys_without_link"))
    misspelt = p.text("misspelt_operator")
    report.check("range keys without a link line", unlinked, sorted(five_keys + [
        f"{misspelt} " + next(r.region for r in ranges if r.op == misspelt),
        p.text("unlinked_range_key")]))
    report.check("five-field keys end in a blank", all(k.endswith(" ") for k in five_keys), True)
    report.check("link keys no range yields", sum(k not in range_keys for k in link_keys),
                 p.number("link_keys_without_range"))
    report.check("most range lines served by one link line",
                 max(range_keys[k] for k in link_keys), p.number("busiest_link_key_lines"))
    return link_keys


def check_examples(report, profile, ranges, link_keys):
    def found(number):
        r = lookup(ranges, number)
        return r and (r.op, r.region, r.date)

    def block(name):
        code, first, last, op, region, date = profile.fields(name)
        return int(code + first), int(code + last), region, date

    newer_first, newer_last, newer_region, newer_date = block("newer_line")
    kaluga = lookup(ranges, 9011472000)
    report.check("9011472000", (kaluga.region, kaluga.date, kaluga.first, kaluga.last),
                 (newer_region, newer_date, newer_first, newer_last))
    older_first, older_last, older_region, older_date = block("older_line")
    enclosing = [r for r in ranges if r.first == older_first and r.last == older_last]
    report.check(f"enclosing {older_region} block after it",
                 [(r.region, r.date, r.index > kaluga.index) for r in enclosing],
                 [(older_region, older_date, True)])
    report.check("9011476000", found(9011476000)[1], older_region)
    kostroma = lookup(ranges, 9014845555)
    report.check("9014845555", (kostroma.op, kostroma.region),
                 ('Верхневолжский филиал ОАО "ЦентрТелеком"', "Костромская область"))
    shadowed = [r for r in ranges[kostroma.index + 1:]
                if (r.first, r.last) == (kostroma.first, kostroma.last)]
    report.check("same block later for another operator in Орловская область",
                 [(r.region, r.op != kostroma.op, r.day < kostroma.day) for r in shadowed],
                 [("Орловская область", True, True)])
    report.check("9160000000", found(9160000000), (MTS, "Москва", found(9160000000)[2]))
    report.check("9851234567", found(9851234567)[:2], (MTS, "Москва"))
    report.check("9001234567", found(9001234567), None)
    delta = lookup(ranges, 9019675000)
    report.check("9019670000-9019679999", (delta.first, delta.last, delta.op, delta.region,
                                           delta.date),
                 (9019670000, 9019679999, 'ЗАО "Дельта Телеком" Псковская область', "", ""))
    report.check("rows beginning at 9120100000",
                 sum(r.first == 9120100000 for r in ranges), 2)
    wide = profile.fields("wide_line")
    report.check(f"{wide[3]} line",
                 sum(r.raw == profile.text("wide_line").encode("cp1251") for r in ranges), 1)
    link = link_keys.get(f"{wide[3]} {wide[4]}")
    report.check("its link line", bool(link and link.site and link.sms) and link.logo, "10")
    amur = 'ЗАО "Амурский Сотовый Телефон" Амурская область;;;'
    report.check("link line of Амурский Сотовый Телефон",
                 any(l.raw == amur.encode("cp1251") for l in link_keys.values()), True)
    novosibirsk = MEGAFON + "3G_Сибирский филиал Новосибирская область"
    report.check("3G Новосибирская область finds its link line",
                 novosibirsk in link_keys and any(r.key == novosibirsk for r in ranges), True)


def main():
    report = Report()
    profile = Profile()
    range_data, range_lines = read_lines(RANGES_PATH)
    link_data, link_lines = read_lines(LINKS_PATH)
    ranges = check_ranges(report, profile, range_data, range_lines)
    link_keys = check_links(report, profile, link_data, link_lines, ranges)
    check_examples(report, profile, ranges, link_keys)
    print(f"{report.failures} mismatches" if report.failures else "all figures hold")
    return 1 if report.failures else 0


if __name__ == "__main__":
    sys.exit(main())
