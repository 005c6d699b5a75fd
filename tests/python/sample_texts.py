"""Texts as people write numbers, drawn from a seed, and registry files to answer them from.

Shared by the tests, and by Dask's workers, which make their partitions' texts here.
"""

import random

import pandas

# The texts go to the lookup tool one a line, so none holds a line break.
PREFIXES = ["", "", "+7", "8", "7", "+7 ", "8 ", "+8", "+7("]
DIGITS = "0123456789"
LETTERS = "0123456789 -+().абвxyz\u00a0ё"
SEPARATORS = [" ", "-", ".", "\u00a0", "\u2009", "\u2013", "\u2014", "\t", "(", ")", "  "]
WORDS = ["тел.", "звонил", "моб:", "call", "ИНН", "кв. 19", "р/с", "abc", "Автор", "viron",
         "номер", "+", "8", "7", "9"]

# Regions as the regulator's files spell them, with and without one clock.
REGIONS = [
    ("г. Москва и Московская область", "г. Москва"),
    ("г. Санкт-Петербург и Ленинградская область", ""),
    ("Красноярский край", ""),
    ("Калининградская область", "г.о. город Калининград"),
    ("Республика Саха (Якутия)", ""),
    ("Российская Федерация", ""),
    ("Республика Татарстан", "Казань; Набережные Челны"),
    ("Приморский край", ""),
]
OPERATORS = [
    'ПАО "Мобильные ТелеСистемы"', 'ПАО "МегаФон"', 'ООО "Т2 Мобайл"', 'ПАО "Ростелеком"',
    'ПАО "Вымпел-Коммуникации"', 'АО "Оператор, с запятой"', "ООО «Кавычки»",
]
CODES = [495, 499, 812, 391, 401, 411, 423, 800, 804, 809, 843, 900, 901, 913, 916, 924, 953,
         977, 999, 301, 383, 343]


def _field(text):
    return '"' + text.replace('"', '""') + '"' if ";" in text or '"' in text else text


def write_registry(folder, seed=21):
    """Two registry files in `folder`: blocks of every kind of code, in UTF-8 with eight
    columns and in Windows-1251 with six, the second overlapping the first. Returns their
    paths and numbers inside and beside the blocks."""
    r = random.Random(seed)
    numbers = []
    first = ["АВС/ DEF;От;До;Емкость;Оператор;Регион;Территория ГАР;ИНН"]
    second = ["АВС/ DEF;От;До;Емкость;Оператор;Регион"]
    for code in CODES:
        for _ in range(r.randrange(2, 9)):
            start = r.randrange(0, 9_990_000)
            end = start + r.choice([0, 9, 99, 999, 9_999])
            region, territory = r.choice(REGIONS)
            operator = r.choice(OPERATORS)
            tax = str(r.randrange(10**9, 10**10))
            first.append(";".join([str(code), f"{start:07d}", f"{end:07d}", str(end - start + 1),
                                   _field(operator), _field(region), _field(territory), tax]))
            if r.random() < 0.3:
                inner = r.randrange(start, end + 1)
                second.append(";".join([str(code), f"{inner:07d}", f"{inner:07d}", "1",
                                        _field(r.choice(OPERATORS)), _field(region)]))
            numbers += [f"{code}{n:07d}" for n in (start, end, r.randrange(start, end + 1))]
            numbers += [f"{code}{(end + 1) % 10**7:07d}"]
    first.insert(3, "916;12400x;1249999;10000;ПАО \"МегаФон\";Республика Татарстан;;7812014560")
    paths = [folder / "plan-utf8.csv", folder / "plan-1251.csv"]
    paths[0].write_bytes(("\ufeff" + "\r\n".join(first) + "\r\n").encode("utf-8"))
    paths[1].write_bytes(("\n".join(second) + "\n").encode("cp1251"))
    return [str(p) for p in paths], numbers


def _pick(r, items):
    return items[int(r.random() * len(items))]


def _written(r, number):
    """A national number written as people write it, often with its trunk prefix."""
    prefix = _pick(r, PREFIXES)
    if r.random() < 0.4:
        return prefix + number
    # Cut into groups, a separator between each two.
    cuts = sorted({int(r.random() * 9) + 1 for _ in range(int(r.random() * 4) + 1)})
    groups = [number[i:j] for i, j in zip([0] + cuts, cuts + [len(number)])]
    return prefix + "".join(g + _pick(r, SEPARATORS) for g in groups[:-1]) + groups[-1]


def text(r, numbers):
    """One text: mostly numbers of `numbers` written some way, with words around them, and
    digits and words that are no numbers."""
    kind = r.random()
    if kind < 0.55:
        t = _written(r, _pick(r, numbers))
    elif kind < 0.7:
        t = _written(r, str(int(r.random() * 7 * 10**9) + 3 * 10**9))
    elif kind < 0.8:
        t = "".join(r.choices(DIGITS, k=int(r.random() * 24) + 1))
    elif kind < 0.9:
        t = _pick(r, WORDS)
    else:
        t = "".join(r.choices(LETTERS, k=int(r.random() * 30)))
    if r.random() < 0.3:
        t = _pick(r, WORDS) + _pick(r, ("", " ")) + t
    if r.random() < 0.2:
        t = t + _pick(r, ("", " ")) + _pick(r, WORDS)
    return t


def texts(count, numbers, seed):
    r = random.Random(seed)
    return [text(r, numbers) for _ in range(count)]


def partition(part, size, numbers, seed):
    """Partition `part` of texts(...) cut in parts of `size`: its own seed, its place in the
    whole for its index."""
    return pandas.Series(texts(size, numbers, seed + part),
                         index=pandas.RangeIndex(part * size, (part + 1) * size), dtype=object)
