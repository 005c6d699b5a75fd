#!/usr/bin/env python3
"""Writes the two built-in lists of the operator directory.

The range list holds one line per block of 9xx numbers as the blocks stood in
early December 2010; the link list holds one line per operator and region with
its site, SMS page and logo number. Both are Windows-1251 with CR LF line ends.
The output is the same byte for byte on every run: all choices come from a
fixed seed, and the figures that the lists must show are read from
resources/directory/profile.txt, which check_directory.py holds them to.

Run from the project root: python3 tools/gen_directory.py
"""

import datetime
import functools
import random
from collections import Counter
from pathlib import Path

from directory_profile import Profile

ROOT = Path(__file__).resolve().parent.parent
RANGES_PATH = ROOT / "resources" / "directory" / "ranges.txt"
LINKS_PATH = ROOT / "resources" / "directory" / "links.txt"

PROFILE = Profile()
SEED = 2010
UNIT = 10_000  # blocks are cut on this grid, save a few split blocks
CODE_UNITS = 1_000  # 10,000,000 numbers per code

# Sum of the lengths of operator and region over all range lines: every other
# part of a line has a fixed length, so this fixes the size of the range list.
RANGE_NAME_CHARS = PROFILE.number("range_bytes") - 34 * PROFILE.number("range_lines")
LINKS_BYTES = PROFILE.number("link_bytes")

NEWEST = PROFILE.date("newest_date")
NEWEST_LINES = PROFILE.number("newest_date_lines")
RECENT_FROM = PROFILE.date("recent_from")
UNKNOWN_DATE = PROFILE.date("earliest_date")
UNKNOWN_DATE_LINES = PROFILE.number("earliest_date_lines")
RECENT_LINES = PROFILE.number("recent_lines")

# ---------------------------------------------------------------------------
# Regions: name as the lists write it, and the short name used in web addresses.

REGIONS = [
    ("Москва", "moscow"), ("Московская область", "mosobl"),
    ("Санкт-Петербург", "spb"), ("Ленинградская область", "lenobl"),
    ("Республика Адыгея", "adygea"), ("Республика Алтай", "altai"),
    ("Республика Башкортостан", "ufa"), ("Республика Бурятия", "buryatia"),
    ("Республика Дагестан", "dagestan"), ("Республика Ингушетия", "ingushetia"),
    ("Кабардино-Балкарская Республика", "kbr"), ("Республика Калмыкия", "kalmykia"),
    ("Карачаево-Черкесская Республика", "kchr"), ("Республика Карелия", "karelia"),
    ("Республика Коми", "komi"), ("Республика Марий Эл", "mari"),
    ("Республика Мордовия", "mordovia"), ("Республика Саха (Якутия)", "yakutia"),
    ("Северная Осетия - Алания", "alania"), ("Республика Татарстан", "kazan"),
    ("Республика Тыва", "tyva"), ("Удмуртская Республика", "izhevsk"),
    ("Республика Хакасия", "abakan"), ("Чеченская Республика", "grozny"),
    ("Чувашская Республика", "cheboksary"), ("Алтайский край", "barnaul"),
    ("Забайкальский край", "chita"), ("Камчатский край", "kamchatka"),
    ("Краснодарский край", "krasnodar"), ("Красноярский край", "krasnoyarsk"),
    ("Пермский край", "perm"), ("Приморский край", "primorye"),
    ("Ставропольский край", "stavropol"), ("Хабаровский край", "khabarovsk"),
    ("Амурская область", "amur"), ("Архангельская область", "arkhangelsk"),
    ("Астраханская область", "astrakhan"), ("Белгородская область", "belgorod"),
    ("Брянская область", "bryansk"), ("Владимирская область", "vladimir"),
    ("Волгоградская область", "volgograd"), ("Вологодская область", "vologda"),
    ("Воронежская область", "voronezh"), ("Ивановская область", "ivanovo"),
    ("Иркутская область", "irkutsk"), ("Калининградская область", "kaliningrad"),
    ("Калужская область", "kaluga"), ("Кемеровская область", "kemerovo"),
    ("Кировская область", "kirov"), ("Костромская область", "kostroma"),
    ("Курганская область", "kurgan"), ("Курская область", "kursk"),
    ("Липецкая область", "lipetsk"), ("Магаданская область", "magadan"),
    ("Мурманская область", "murmansk"), ("Нижегородская область", "nnov"),
    ("Новгородская область", "novgorod"), ("Новосибирская область", "novosibirsk"),
    ("Омская область", "omsk"), ("Оренбургская область", "orenburg"),
    ("Орловская область", "orel"), ("Пензенская область", "penza"),
    ("Псковская область", "pskov"), ("Ростовская область", "rostov"),
    ("Рязанская область", "ryazan"), ("Самарская область", "samara"),
    ("Саратовская область", "saratov"), ("Сахалинская область", "sakhalin"),
    ("Свердловская область", "ekaterinburg"), ("Смоленская область", "smolensk"),
    ("Тамбовская область", "tambov"), ("Тверская область", "tver"),
    ("Томская область", "tomsk"), ("Тульская область", "tula"),
    ("Тюменская область", "tyumen"), ("Ульяновская область", "ulyanovsk"),
    ("Челябинская область", "chelyabinsk"), ("Ярославская область", "yaroslavl"),
    ("Еврейская автономная область", "eao"), ("Нарьян-Мар Ненецкий АО", "nao"),
    ("Ханты-Мансийский АО - Югра", "ugra"), ("Чукотский АО", "chukotka"),
    ("Ямало-Ненецкий АО", "yamal"),
]
SLUG = dict(REGIONS)

# The eight macro-regions by which the national operators cut the country.
MACRO = {
    "moscow": ["Москва", "Московская область"],
    "nw": ["Санкт-Петербург", "Ленинградская область", "Республика Карелия",
           "Республика Коми", "Архангельская область", "Вологодская область",
           "Калининградская область", "Мурманская область", "Новгородская область",
           "Псковская область", "Нарьян-Мар Ненецкий АО"],
    "center": ["Белгородская область", "Брянская область", "Владимирская область",
               "Воронежская область", "Ивановская область", "Калужская область",
               "Костромская область", "Курская область", "Липецкая область",
               "Нижегородская область", "Орловская область", "Рязанская область",
               "Смоленская область", "Тамбовская область", "Тверская область",
               "Тульская область", "Ярославская область"],
    "volga": ["Республика Татарстан", "Республика Марий Эл", "Республика Мордовия",
              "Удмуртская Республика", "Чувашская Республика", "Кировская область",
              "Оренбургская область", "Пензенская область", "Самарская область",
              "Саратовская область", "Ульяновская область", "Республика Башкортостан"],
    "kavkaz": ["Республика Адыгея", "Республика Дагестан", "Республика Ингушетия",
               "Кабардино-Балкарская Республика", "Республика Калмыкия",
               "Карачаево-Черкесская Республика", "Северная Осетия - Алания",
               "Чеченская Республика", "Краснодарский край", "Ставропольский край",
               "Астраханская область", "Волгоградская область", "Ростовская область"],
    "ural": ["Пермский край", "Курганская область", "Свердловская область",
             "Тюменская область", "Челябинская область", "Ханты-Мансийский АО - Югра",
             "Ямало-Ненецкий АО"],
    "sibir": ["Республика Алтай", "Республика Бурятия", "Республика Тыва",
              "Республика Хакасия", "Алтайский край", "Забайкальский край",
              "Красноярский край", "Иркутская область", "Кемеровская область",
              "Новосибирская область", "Омская область", "Томская область"],
    "dv": ["Республика Саха (Якутия)", "Камчатский край", "Приморский край",
           "Хабаровский край", "Амурская область", "Магаданская область",
           "Сахалинская область", "Еврейская автономная область", "Чукотский АО"],
}
MACRO_OF = {region: macro for macro, regions in MACRO.items() for region in regions}

# Regions where many blocks were taken: weight 3; middling: 2; the rest: 1.
BIG_REGIONS = {
    "Москва", "Московская область", "Санкт-Петербург", "Краснодарский край",
    "Свердловская область", "Ростовская область", "Республика Башкортостан",
    "Республика Татарстан", "Челябинская область", "Нижегородская область",
    "Самарская область", "Новосибирская область", "Красноярский край",
}
SMALL_REGIONS = {
    "Республика Алтай", "Республика Ингушетия", "Республика Калмыкия",
    "Республика Тыва", "Чеченская Республика", "Камчатский край",
    "Магаданская область", "Еврейская автономная область",
    "Нарьян-Мар Ненецкий АО", "Чукотский АО", "Республика Адыгея",
    "Карачаево-Черкесская Республика", "Республика Марий Эл",
    "Республика Дагестан", "Ямало-Ненецкий АО",
}


def region_weight(region):
    if region in BIG_REGIONS:
        return 3
    return 1 if region in SMALL_REGIONS else 2


# ---------------------------------------------------------------------------
# Operators. Each entry: name, logo number (None: no logo), codes it holds
# blocks in, lines per region, and how its link lines look.


class Operator:
    """A holder of blocks. A code listed twice gets twice the share of lines."""

    def __init__(self, name, logo, codes, regions, site=None, sms=None):
        self.name = name
        self.logo = logo
        self.codes = codes  # list, or a function of the region
        self.regions = dict(regions)  # region -> number of range lines
        self.site = site  # function of the region slug, or None
        self.sms = sms

    def codes_for(self, region):
        return self.codes(region) if callable(self.codes) else self.codes


def spread(total, regions, fixed=None):
    """Cuts `total` lines over `regions` by their weights, largest remainder."""
    fixed = dict(fixed or {})
    rest = [r for r in regions if r not in fixed]
    left = total - sum(fixed.values())
    weights = [region_weight(r) for r in rest]
    exact = [left * w / sum(weights) for w in weights]
    counts = [max(1, int(x)) for x in exact]
    order = sorted(range(len(rest)), key=lambda i: (int(exact[i]) - exact[i], i))
    i = 0
    while sum(counts) < left:
        counts[order[i % len(order)]] += 1
        i += 1
    while sum(counts) > left:
        j = max(range(len(counts)), key=lambda k: (counts[k], -k))
        counts[j] -= 1
    fixed.update(zip(rest, counts))
    return {r: fixed[r] for r in regions}


def url(template):
    return lambda slug: template.format(slug=slug)


BEELINE = 'ОАО "Вымпел-Коммуникации"'
MTS = 'ОАО "Мобильные Телесистемы"'
MTS_MISSPELT = PROFILE.text("misspelt_operator")
MEGAFON = 'ОАО "Мегафон"'
LARGEST_LINES = dict(zip(PROFILE.texts("largest_operators"),
                         PROFILE.numbers("largest_operator_lines")))
# The busiest key of the list; its count is never tuned.
BEELINE_MOSCOW_LINES = PROFILE.number("busiest_link_key_lines")

BEELINE_ABSENT = {"Чукотский АО", "Нарьян-Мар Ненецкий АО", "Республика Тыва",
                  "Чеченская Республика", "Республика Ингушетия",
                  "Республика Калмыкия"}
# In Тверская область every block of the operator is written with a capital С;
# its link line therefore serves no range.
MTS_ABSENT = {"Тверская область", "Республика Ингушетия", "Чеченская Республика",
              "Нарьян-Мар Ненецкий АО"}

BEELINE_CODES_MOSCOW = [903, 905, 906, 909, 962, 963, 964, 965, 967, 968]
BEELINE_CODES = [903, 905, 906, 909, 960, 961, 962, 963, 964, 965]
MTS_CODES = {
    "moscow": [910, 915, 917, 919], "nw": [911, 981], "center": [910, 910, 915, 919, 980],
    "volga": [917, 917, 919, 987], "kavkaz": [918, 988, 989], "ural": [912, 912, 982, 919],
    "sibir": [913, 983], "dv": [914, 984],
}
MEGAFON_BRANCHES = [
    # macro, branch name, lines, codes, host
    ("kavkaz", "Кавказский", LARGEST_LINES[f"{MEGAFON} Кавказский филиал"], [928, 938, 929],
     "kavkaz"),
    ("center", "Центральный", 160, [920, 930, 929], "center"),
    ("volga", "Поволжский", 147, [927, 937, 929], "volga"),
    ("nw", "Северо-Западный", 140, [921, 931, 929], "nw"),
    ("sibir", "Сибирский", 132, [923, 933, 929], "sibir"),
    ("ural", "Уральский", 115, [922, 932, 929], "ural"),
    ("dv", "Дальневосточный", 85, [924, 934, 929], "dv"),
    ("moscow", "Столичный", 60, [925, 926, 936], "moscow"),
]
MEGAFON_3G = {
    "moscow": ["Москва", "Московская область"],
    "nw": ["Санкт-Петербург", "Ленинградская область"],
    "center": ["Нижегородская область", "Воронежская область"],
    "volga": ["Самарская область", "Республика Татарстан"],
    "kavkaz": ["Краснодарский край", "Ростовская область"],
    "ural": ["Свердловская область", "Челябинская область"],
    "sibir": ["Новосибирская область", "Красноярский край", "Омская область"],
    "dv": ["Приморский край"],
}

TELE2_CODES = [901, 904, 908, 950, 951, 952, 953]
SKYLINK_CODES = [901, 902, 904, 950]


def tele2(name, regions):
    return Operator(name, 7, TELE2_CODES, regions,
                    url("http://{slug}.tele2.ru/"), url("http://{slug}.tele2.ru/sms/"))


def skylink(name, regions, sms=False):
    return Operator(name, 9, SKYLINK_CODES, regions, url("http://{slug}.skylink.ru/"),
                    url("http://{slug}.skylink.ru/sms/send.html") if sms else None)


def branch(prefix, owner, regions, logo, codes, site=None, sms=None):
    return Operator(f'{prefix} филиал ОАО "{owner}"', logo, codes, regions, site, sms)


def national_operators():
    ops = []
    beeline_regions = [r for r, _ in REGIONS if r not in BEELINE_ABSENT]
    ops.append(Operator(
        BEELINE, 1,
        lambda r: BEELINE_CODES_MOSCOW if MACRO_OF[r] == "moscow" else BEELINE_CODES,
        spread(LARGEST_LINES[BEELINE], beeline_regions,
               {"Москва": BEELINE_MOSCOW_LINES, "Московская область": 48,
                "Санкт-Петербург": 34}),
        url("http://mobile.beeline.ru/{slug}/"),
        url("http://mobile.beeline.ru/{slug}/sms/index.wbp")))
    mts_regions = [r for r, _ in REGIONS if r not in MTS_ABSENT]
    ops.append(Operator(
        MTS, 2, lambda r: MTS_CODES[MACRO_OF[r]],
        spread(LARGEST_LINES[MTS], mts_regions,
               {"Москва": 58, "Московская область": 40, "Санкт-Петербург": 28}),
        url("http://www.mts.ru/{slug}/"),
        url("http://www.mts.ru/{slug}/sms/")))
    ops.append(Operator(MTS_MISSPELT, None, [910],
                        {"Тверская область": PROFILE.number("misspelt_operator_lines")}))
    for macro, name, lines, codes, host in MEGAFON_BRANCHES:
        ops.append(Operator(
            f"{MEGAFON} {name} филиал", 3, [codes[0]] * 3 + [codes[1]] * 2 + codes[2:],
            spread(lines, MACRO[macro]),
            url("http://{slug}.%s.megafon.ru/" % host),
            url("http://{slug}.%s.megafon.ru/services/sms/" % host)))
    for macro, name, _, codes, _ in MEGAFON_BRANCHES:
        regions = MEGAFON_3G[macro]
        ops.append(Operator(f"{MEGAFON} 3G_{name} филиал", 3, [997, codes[1]],
                            {r: 3 for r in regions}))
    return ops


def regional_operators():
    ct = url("http://www.centertelecom.ru/{slug}/")
    st = url("http://www.sibirtelecom.ru/{slug}/")
    ct_codes = [901, 904, 908]
    st_codes = [902, 950, 953]
    ds_codes = [902, 908]
    ops = [
        branch("Белгородский", "ЦентрТелеком", {"Белгородская область": 3}, 4, ct_codes, ct),
        branch("Брянский", "ЦентрТелеком", {"Брянская область": 2}, 4, ct_codes, ct),
        branch("Верхневолжский", "ЦентрТелеком",
               {"Костромская область": 4, "Ярославская область": 3,
                "Ивановская область": 2}, 4, ct_codes, ct),
        branch("Калужский", "ЦентрТелеком", {"Калужская область": 2}, 4, ct_codes, ct),
        branch("Орловский", "ЦентрТелеком", {"Орловская область": 3}, 4, ct_codes, ct),
        branch("Рязанский", "ЦентрТелеком", {"Рязанская область": 2}, 4, ct_codes, ct),
        branch("Смоленский", "ЦентрТелеком", {"Смоленская область": 2}, 4, ct_codes, ct),
        branch("Тверской", "ЦентрТелеком", {"Тверская область": 2}, 4, ct_codes, ct),
        branch("Тульский", "ЦентрТелеком", {"Тульская область": 2}, 4, ct_codes, ct),
        Operator('ЗАО "АКОС"', 5, [901, 951],
                 {"Москва": 10, "Московская область": 10},
                 url("http://www.akos.ru/"), url("http://www.akos.ru/sms/")),
        Operator('ЗАО "Байкалвестком"', 6, [902, 904, 950],
                 {"Иркутская область": 6, "Республика Бурятия": 2, "Забайкальский край": 2},
                 url("http://www.baikalwestcom.ru/{slug}/"),
                 url("http://www.baikalwestcom.ru/sms/")),
        tele2('ОАО "Санкт-Петербург Телеком"',
              {"Санкт-Петербург": 8, "Ленинградская область": 4}),
        tele2('ЗАО "Вотек Мобайл"', {"Воронежская область": 3, "Липецкая область": 2}),
        tele2('ЗАО "Смоленская Сотовая Связь"',
              {"Смоленская область": 3, "Брянская область": 2}),
        tele2('ЗАО "Ростовская Сотовая Связь"', {"Ростовская область": 4}),
        tele2('ЗАО "Челябинская Сотовая Связь"',
              {"Челябинская область": 4, "Курганская область": 2}),
        tele2('ЗАО "Курская Сотовая Связь"', {"Курская область": 2}),
        tele2('ЗАО "Калуга Мобайл"', {"Калужская область": 3}),
        tele2('ЗАО "Мурманск Мобайл"', {"Мурманская область": 2}),
        tele2('ЗАО "Архангельские Мобильные Сети"',
              {"Архангельская область": 3, "Нарьян-Мар Ненецкий АО": 1}),
        tele2('ЗАО "Вологда Мобайл"', {"Вологодская область": 2}),
        tele2('ЗАО "Калининград Мобайл"', {"Калининградская область": 2}),
        tele2('ЗАО "Новгород Мобайл"', {"Новгородская область": 2}),
        tele2('ЗАО "Псков Мобайл"', {"Псковская область": 2}),
        tele2('ЗАО "Кемеровская Мобильная Связь"', {"Кемеровская область": 3}),
        tele2('ЗАО "Омская Сотовая Связь"', {"Омская область": 3}),
        tele2('ЗАО "Томская Сотовая Связь"', {"Томская область": 2}),
        tele2('ЗАО "Новосибирская Сотовая Связь"',
              {"Новосибирская область": 3, "Алтайский край": 2}),
        tele2('ЗАО "Иркутская Сотовая Связь"', {"Иркутская область": 2}),
        tele2('ЗАО "Красноярская Сотовая Связь"',
              {"Красноярский край": 3, "Республика Хакасия": 1}),
        tele2('ЗАО "Екатеринбург Мобайл"', {"Свердловская область": 3}),
        tele2('ЗАО "Пермская Сотовая Связь"',
              {"Пермский край": 2, "Удмуртская Республика": 1}),
        tele2('ЗАО "Тамбов Мобайл"', {"Тамбовская область": 2}),
        tele2('ЗАО "Рязань Мобайл"', {"Рязанская область": 2}),
        tele2('ЗАО "Орел Мобайл"', {"Орловская область": 2}),
        tele2('ЗАО "Владимир Мобайл"', {"Владимирская область": 2}),
        tele2('ЗАО "Тюмень Мобайл"', {"Тюменская область": 2}),
        Operator('ЗАО "Волгоград-GSM"', 8, [902, 904], {"Волгоградская область": 6},
                 url("http://www.vgsm.ru/"), url("http://www.vgsm.ru/sms/")),
        skylink('ЗАО "Дельта Телеком"',
                {"Санкт-Петербург": 6, "Ленинградская область": 3,
                 "Новгородская область": 2, "Республика Карелия": 2,
                 "Калининградская область": 2, "Мурманская область": 1,
                 "Архангельская область": 1, "Вологодская область": 1}),
        skylink('ЗАО "Московская Сотовая Связь"',
                {"Москва": 5, "Московская область": 4}),
    ]
    for city, region in [("Брянский", "Брянская область"), ("Калужский", "Калужская область"),
                         ("Курский", "Курская область"), ("Липецкий", "Липецкая область"),
                         ("Орловский", "Орловская область"), ("Смоленский", "Смоленская область"),
                         ("Тамбовский", "Тамбовская область"), ("Ярославский", "Ярославская область"),
                         ("Воронежский", "Воронежская область"),
                         ("Белгородский", "Белгородская область"),
                         ("Рязанский", "Рязанская область")]:
        ops.append(skylink(f'ЗАО "Астарта" {city} филиал', {region: 2}))
    ops += [
        skylink('ЗАО "Сибинтертелеком"',
                {"Новосибирская область": 3, "Омская область": 2, "Томская область": 2,
                 "Кемеровская область": 2, "Алтайский край": 2}, sms=True),
        skylink('ЗАО "Уралтелесервис"',
                {"Свердловская область": 3, "Челябинская область": 2, "Пермский край": 2}, sms=True),
        skylink('ЗАО "Поволжская Сотовая Связь"',
                {"Самарская область": 2, "Саратовская область": 2,
                 "Ульяновская область": 1, "Оренбургская область": 1}, sms=True),
        skylink('ЗАО "Кубанские Сотовые Сети"', {"Краснодарский край": 3}, sms=True),
        skylink('ЗАО "Дон-Телеком"', {"Ростовская область": 3}, sms=True),
        Operator('ЗАО "Енисейтелеком"', 10, [902, 953],
                 {"Красноярский край": 17, "Республика Хакасия": 2, "Республика Тыва": 2},
                 url("http://www.eniseytelecom.ru/"), url("http://www.eniseytelecom.ru/sms/")),
        Operator('ЗАО "Кодотел"', 11, [901, 902], {"Ростовская область": 8}),
        Operator('ЗАО "Нижегородская Сотовая Связь"', 12, [904, 908, 950, 951, 952, 953],
                 {"Нижегородская область": 8, "Кировская область": 3,
                  "Республика Марий Эл": 2, "Ульяновская область": 3},
                 url("http://www.nss.ru/{slug}/"), url("http://www.nss.ru/sms/")),
        Operator('ЗАО "Оренбург GSM"', 13, [908, 950], {"Оренбургская область": 5},
                 url("http://www.orensot.ru/"), url("http://www.orensot.ru/sms/")),
        Operator('ЗАО "Пенза-GSM"', 14, [902, 950], {"Пензенская область": 4},
                 url("http://www.penza-gsm.ru/"), url("http://www.penza-gsm.ru/sms/")),
        Operator('ООО "Екатеринбург-2000"', 15, [902, 904, 908, 950, 952],
                 {"Свердловская область": 12, "Курганская область": 3,
                  "Ханты-Мансийский АО - Югра": 4, "Ямало-Ненецкий АО": 3},
                 url("http://www.motivtelecom.ru/{slug}/chastnym-klientam/"),
                 url("http://www.motivtelecom.ru/{slug}/services/websms/send.php")),
        Operator('ОАО "Уралсвязьинформ"', 16, [902, 950, 952],
                 {"Пермский край": 4, "Челябинская область": 5, "Тюменская область": 4,
                  "Ханты-Мансийский АО - Югра": 3, "Ямало-Ненецкий АО": 2},
                 url("http://www.utel.ru/{slug}/")),
        Operator('ОАО "Сотовая Связь Башкортостана"', 17, [901, 950],
                 {"Республика Башкортостан": 6},
                 url("http://www.bashcell.ru/"), url("http://www.bashcell.ru/sms/")),
        Operator('ОАО "СМАРТС"', 18, [902, 951, 953],
                 {"Самарская область": 10, "Саратовская область": 3},
                 url("http://www.smarts.ru/{slug}/"), url("http://www.smarts.ru/{slug}/sms/")),
        Operator('ЗАО "Астрахань-GSM"', 18, [902, 951, 953], {"Астраханская область": 3},
                 url("http://www.smarts.ru/astrakhan/"),
                 url("http://www.smarts.ru/astrakhan/sms/")),
        Operator('ЗАО "Шупашкар-GSM"', 18, [902, 951, 953], {"Чувашская Республика": 3},
                 url("http://www.smarts.ru/cheboksary/"),
                 url("http://www.smarts.ru/cheboksary/sms/")),
        branch("Новосибирский", "Сибирьтелеком", {"Новосибирская область": 3}, 19, st_codes, st),
        branch("Кемеровский", "Сибирьтелеком", {"Кемеровская область": 2}, 19, st_codes, st),
        branch("Омский", "Сибирьтелеком", {"Омская область": 2}, 19, st_codes, st),
        branch("Томский", "Сибирьтелеком", {"Томская область": 2}, 19, st_codes, st),
        branch("Алтайский", "Сибирьтелеком", {"Алтайский край": 2}, 19, st_codes, st),
        branch("Горно-Алтайский", "Сибирьтелеком", {"Республика Алтай": 1}, 19, st_codes, st),
        branch("Бурятский", "Сибирьтелеком", {"Республика Бурятия": 2}, 19, st_codes, st),
        branch("Читинский", "Сибирьтелеком", {"Забайкальский край": 2}, 19, st_codes, st),
        Operator('ОАО "Северо-Западный Телеком"', 20, [901, 908, 951],
                 {"Республика Карелия": 2, "Мурманская область": 2,
                  "Псковская область": 2, "Новгородская область": 2},
                 url("http://www.nwtelecom.ru/{slug}/")),
        Operator('ОАО "Новая Телефонная Компания"', 21, [902, 908], {"Приморский край": 4}),
        Operator('ОАО "МТТ"', 22, [901], {"Москва": 20}),
    ]
    for city, region, n in [("Приморский", "Приморский край", 3),
                            ("Хабаровский", "Хабаровский край", 3),
                            ("Амурский", "Амурская область", 2),
                            ("Сахалинский", "Сахалинская область", 2),
                            ("Камчатский", "Камчатский край", 2),
                            ("Магаданский", "Магаданская область", 2),
                            ("Еврейский", "Еврейская автономная область", 1)]:
        ops.append(branch(city, "Дальсвязь", {region: n}, 23, ds_codes))
    ops += [
        Operator('ОАО "ВолгаТелеком"', 24, [902, 904, 951],
                 {"Республика Мордовия": 3, "Удмуртская Республика": 3,
                  "Ульяновская область": 2, "Республика Марий Эл": 2}),
        Operator('ОАО "Алтайсвязь"', 25, [902, 952],
                 {"Алтайский край": 3, "Республика Алтай": 2},
                 url("http://www.altaysvyaz.ru/")),
        Operator('ЗАО "Ярославль-GSM"', 26, [901, 902], {"Ярославская область": 4},
                 url("http://www.yargsm.ru/"), url("http://www.yargsm.ru/sms/")),
        Operator('ЗАО "Ульяновск GSM"', 27, [901, 902], {"Ульяновская область": 4},
                 url("http://www.ulgsm.ru/"), url("http://www.ulgsm.ru/sms/")),
        Operator('ЗАО "СТелС"', 28, [904], {"Тверская область": 8}),
        Operator('ЗАО "Тульская Сотовая Радиотелефонная Связь"', 29, [901, 953],
                 {"Тульская область": 4}, url("http://www.tsrs.ru/")),
        Operator('ЗАО "Сотовый Телефон Кузбасса Джи Эс Эм"', 30, [902, 951],
                 {"Кемеровская область": 4}, url("http://www.stkgsm.ru/")),
        Operator('ЗАО "Сотел-Пенза"', 31, [902, 904], {"Пензенская область": 3}),
    ]
    return ops


def operators_without_logo():
    far = [902, 908]
    south = [901, 902, 904]
    return [
        Operator('ЗАО "Амурский Сотовый Телефон"', None, far,
                 {"Амурская область": 2, "Еврейская автономная область": 1}),
        Operator('ЗАО "Сахалин Телеком Мобайл"', None, far, {"Сахалинская область": 3}),
        Operator('ОАО "Чукоттелеком"', None, far,
                 {"Чукотский АО": 2, "Магаданская область": 1}),
        Operator('ЗАО "Камчатская Сотовая Связь"', None, far, {"Камчатский край": 2}),
        Operator('ОАО "Сахателеком"', None, far, {"Республика Саха (Якутия)": 3},
                 url("http://www.sakhatelecom.ru/")),
        Operator('ЗАО "Вайнах Телеком"', None, south,
                 {"Чеченская Республика": 3, "Республика Ингушетия": 1}),
        Operator('ОАО "Дагсвязьинформ"', None, south,
                 {"Республика Дагестан": 2, "Республика Ингушетия": 1}),
        Operator('ОАО "Татинком-Т"', None, [901, 904], {"Республика Татарстан": 4},
                 url("http://www.tatincom.ru/"), url("http://www.tatincom.ru/sms/")),
        Operator('ЗАО "Кубань-GSM"', None, south,
                 {"Краснодарский край": 3, "Республика Адыгея": 1}),
        Operator('ЗАО "Соник Дуо"', None, [901], {"Москва": 8, "Московская область": 1}),
        Operator('ОАО "Ханты-Мансийская Телефонная Компания" Сургут', None, [902, 908],
                 {"Ханты-Мансийский АО - Югра": 2}),
        Operator('ЗАО "Ямал Мобайл"', None, [902, 908],
                 {"Ямало-Ненецкий АО": 2, "Ханты-Мансийский АО - Югра": 1}),
        Operator('ОАО "Норильская Телефонная Компания"', None, [902], {"Красноярский край": 2}),
        Operator('ЗАО "Калмыцкая Сотовая Связь"', None, south,
                 {"Республика Калмыкия": 2, "Астраханская область": 1}),
        Operator('ЗАО "Аланиятелеком"', None, south,
                 {"Северная Осетия - Алания": 2, "Кабардино-Балкарская Республика": 1}),
        Operator('ЗАО "Карачаево-Черкесская Сотовая Связь"', None, south,
                 {"Карачаево-Черкесская Республика": 2}),
        Operator('ЗАО "Ставропольская Сотовая Связь"', None, south, {"Ставропольский край": 2}),
        Operator('ЗАО "Коми Сотовая Связь"', None, [904, 908],
                 {"Республика Коми": 2, "Нарьян-Мар Ненецкий АО": 1}),
    ]


# Link lines that no range line yields: the three lines below lost the
# separator between operator and region, and the operator writes its name
# differently in Тверская область.
FIVE_FIELD = [
    # operator, region, code, pinned unit (or None)
    ('ЗАО "Дельта Телеком"', "Псковская область", 901, 967),
    ('ЗАО "Астарта" Тульский филиал', "Тульская область", 904, None),
    ('ЗАО "Поволжская Сотовая Связь"', "Пензенская область", 950, None),
]
ORPHAN_LINKS = [(MTS, "Тверская область")] + [(op, reg) for op, reg, _, _ in FIVE_FIELD]
# Range keys that have no link line on purpose (besides the ones above).
UNLINKED = {f"{MTS_MISSPELT} Тверская область", PROFILE.text("unlinked_range_key")}


def all_operators():
    return national_operators() + regional_operators() + operators_without_logo()


# ---------------------------------------------------------------------------
# Keys: one per operator and region, with the number of range lines it holds.


class Key:
    def __init__(self, operator, region, count, five_field=False):
        self.op = operator
        self.region = region
        self.count = count
        self.five_field = five_field

    @property
    def name(self):
        return f"{self.op.name} {self.region}"

    def chars(self):
        return len(self.op.name) + len(self.region)


def build_keys(ops):
    keys = [Key(op, region, n) for op in ops for region, n in op.regions.items()]
    by_name = {op.name: op for op in ops}
    for op_name, region, _, _ in FIVE_FIELD:
        op = by_name.get(op_name) or skylink(op_name, {})
        keys.append(Key(op, region, 1, five_field=True))
    return keys


def tune_name_chars(keys, target):
    """Moves lines between regions of one operator until the names of all
    range lines together have `target` characters. Operators keep their totals,
    so the largest operators stay as they are."""
    movable = [k for k in keys if k.op.name.startswith((BEELINE, MTS, MEGAFON))
               and "3G_" not in k.op.name and k.op.name != MTS_MISSPELT]
    fixed = {(BEELINE, "Москва")}
    diff = target - sum(k.count * k.chars() for k in keys)
    while diff:
        best = None
        for a in movable:
            if a.count <= 2 or (a.op.name, a.region) in fixed:
                continue
            for b in movable:
                if b.op is not a.op or b.count >= 60 or (b.op.name, b.region) in fixed:
                    continue
                delta = len(b.region) - len(a.region)
                if delta == 0 or (delta > 0) != (diff > 0) or abs(delta) > abs(diff):
                    continue
                if b.count > a.count * 0.8 or region_weight(b.region) != region_weight(a.region):
                    continue
                score = (abs(delta) * (a.count - b.count), a.count)
                if best is None or score > best[0]:
                    best = (score, a, b, delta)
        if best is None:
            raise SystemExit(f"cannot tune the range names, {diff} characters left")
        _, a, b, delta = best
        a.count -= 1
        b.count += 1
        diff -= delta


# ---------------------------------------------------------------------------
# Codes: which were filled whole by December 2010, how much of the others was
# given out (in blocks of 10,000), and the year their first blocks were given.

CODES = PROFILE.codes("codes")
# Codes that one line gives out whole.
WHOLE_CODE_LINES = PROFILE.numbers("whole_code_lines")
WHOLE_CODES = {903, 905, 906, 909, 960, 961, 962, 963, *range(910, 920), 985,
               920, 921, 926}
COVERED_UNITS = {
    964: 700, 965: 650, 967: 450, 968: 250,
    980: 300, 981: 450, 982: 550, 983: 400, 984: 300, 987: 400, 988: 700, 989: 500,
    922: 900, 923: 880, 924: 700, 925: 800, 927: 900, 928: 920, 929: 600, 930: 400,
    931: 450, 932: 400, 933: 300, 934: 200, 936: 300, 937: 300, 938: 350, 997: 100,
    901: 880, 902: 750, 904: 820, 908: 800, 950: 950, 951: 800, 952: 620, 953: 651,
}
TOTAL_GAPS = PROFILE.number("uncovered_stretches")
CODE_SINCE = {
    901: 1998, 902: 1999, 903: 1994, 904: 2000, 905: 1996, 906: 2001, 908: 2002,
    909: 2002, 910: 1998, 911: 1998, 912: 1999, 913: 1999, 914: 2000, 915: 2001,
    916: 1999, 917: 2002, 918: 2002, 919: 2003, 920: 2001, 921: 1996, 922: 2002,
    923: 2002, 924: 2003, 925: 2002, 926: 2002, 927: 2003, 928: 2003, 929: 2005,
    930: 2006, 931: 2006, 932: 2006, 933: 2007, 934: 2007, 936: 2008, 937: 2008,
    938: 2008, 950: 2005, 951: 2006, 952: 2006, 953: 2007, 960: 2005, 961: 2005,
    962: 2006, 963: 2006, 964: 2007, 965: 2007, 967: 2008, 968: 2008, 980: 2005,
    981: 2005, 982: 2006, 983: 2006, 984: 2006, 985: 2006, 987: 2007, 988: 2007,
    989: 2008, 997: 2009,
}

# How many lines of each kind the list holds besides the plain blocks.
PARTIAL_OVERLAYS = 35  # a newer block cut out of an older one, on the 10,000 grid
HALF_OVERLAYS = 1  # the same, but only the first 5,000 numbers of a unit
FULL_OVERLAYS = 4  # an older block taken over whole by a newer line
SPLITS = 13  # a unit shared by two lines, cut at a thousand
RECENT_BASES = 99  # plain blocks registered in the last months


class Line:
    def __init__(self, code, start, end, key=None, date=None, role="base"):
        self.code = code
        self.start = start  # numbers within the code, 0 .. 9,999,999
        self.end = end
        self.key = key
        self.date = date
        self.role = role  # base, overlay, split
        self.base = None  # for an overlay: the line it lies on
        self.pinned = False
        self.recent = False

    def units(self):
        return (self.end + 1 - self.start) // UNIT

    def text(self):
        date = self.date.strftime("%d.%m.%Y")
        head = f"{self.code};{self.start:07d};{self.end:07d};{self.key.op.name}"
        sep = " " if self.key.five_field else ";"
        return f"{head}{sep}{self.key.region};{date}"


def find_key(keys, op_name, region, five_field=False):
    for key in keys:
        if (key.op.name, key.region, key.five_field) == (op_name, region, five_field):
            return key
    raise KeyError(f"{op_name} {region}")


def known_line(keys, name, role="base"):
    """A line of the profile, as it stands there."""
    code, first, last, op, region, date = PROFILE.fields(name)
    return Line(int(code), int(first), int(last), find_key(keys, op, region),
                datetime.datetime.strptime(date, "%d.%m.%Y").date(), role)


def pinned_lines(keys):
    """Blocks that the directory is known by: each stands where it stands."""
    k = functools.partial(find_key, keys)
    ulyanovsk = known_line(keys, "older_line")
    kaluga = known_line(keys, "newer_line", "overlay")
    kaluga.base = ulyanovsk
    orel = Line(901, 4840000, 4849999,
                k('Орловский филиал ОАО "ЦентрТелеком"', "Орловская область"))
    kostroma = Line(901, 4840000, 4849999,
                    k('Верхневолжский филиал ОАО "ЦентрТелеком"', "Костромская область"),
                    role="overlay")
    kostroma.base = orel
    five = [Line(code, unit * UNIT, unit * UNIT + UNIT - 1, k(op, region, True))
            for op, region, code, unit in FIVE_FIELD if unit is not None]
    enisey = known_line(keys, "wide_line")
    enisey.recent = True
    owner = k(PROFILE.text("whole_code_operator"), PROFILE.text("whole_code_region"))
    whole = [Line(code, 0, 9999999, owner) for code in WHOLE_CODE_LINES]
    # Two rows start at 912 010 0000; their operators come from the pool.
    ural_base = Line(912, 100000, 199999)
    ural_new = Line(912, 100000, 109999, role="overlay")
    ural_new.base = ural_base
    # The last unit of 952 is given out only in part.
    tail = Line(952, 9990000, 9992999)
    lines = [ulyanovsk, kaluga, orel, kostroma, *five, enisey, *whole, ural_base,
             ural_new, tail]
    for line in lines:
        line.pinned = True
    return lines


def apportion(total, weights):
    """Splits `total` into integers in proportion to `weights` (largest remainder)."""
    if total == 0 or not any(weights):
        return [0] * len(weights)
    exact = [total * w / sum(weights) for w in weights]
    parts = [int(x) for x in exact]
    order = sorted(range(len(weights)), key=lambda i: (parts[i] - exact[i], i))
    for i in order[: total - sum(parts)]:
        parts[i] += 1
    return parts


def composition(rng, total, count, cap=None):
    """`count` positive sizes summing to `total`, drawn from round block sizes."""
    weights = [rng.choice((1, 1, 2, 2, 3, 5, 5, 10, 10, 20, 30, 50)) for _ in range(count)]
    sizes = [s + 1 for s in apportion(total - count, weights)]
    if cap:
        # Give the surplus of oversize blocks to the smallest ones.
        for i in range(count):
            while sizes[i] > cap:
                j = min(range(count), key=lambda k: (sizes[k], k))
                if sizes[j] >= cap:
                    break
                sizes[i] -= 1
                sizes[j] += 1
    assert sum(sizes) == total and min(sizes) >= 1
    return sizes


def place_keys(keys, pinned, rng):
    """Shares the lines of each key out over the codes its operator holds."""
    held = {}
    for line in pinned:
        if line.key:
            held[line.key] = held.get(line.key, 0) + 1
    pools = {code: [] for code in CODES}
    for key in keys:
        codes = [FIVE_FIELD_CODE[key.region]] if key.five_field else key.op.codes_for(key.region)
        for _ in range(key.count - held.get(key, 0)):
            pools[rng.choice(codes)].append(key)
    return pools


FIVE_FIELD_CODE = {region: code for _, region, code, _ in FIVE_FIELD}


EXTRA_KINDS = (("partial", PARTIAL_OVERLAYS), ("half", HALF_OVERLAYS),
               ("full", FULL_OVERLAYS), ("split", SPLITS))


def plan_extras(pools, rng):
    """Decides in which codes the overlays and split blocks go."""
    eligible = [c for c in CODES if c not in WHOLE_CODE_LINES and len(pools[c]) >= 12]
    plan = {c: dict.fromkeys(("partial", "half", "full", "split", "thousand"), 0)
            for c in CODES}
    for kind, count in EXTRA_KINDS:
        for code in rng.choices(eligible, [len(pools[c]) for c in eligible], k=count):
            plan[code][kind] += 1
    plan[rng.choice([c for c in CODES if plan[c]["split"]])]["thousand"] = 1
    return plan


def split_intervals(pinned_bases):
    """The stretches of a code, in units, that no pinned block takes."""
    taken = sorted((l.start // UNIT, l.end // UNIT) for l in pinned_bases)
    intervals, pos = [], 0
    for first, last in taken:
        if first > pos:
            intervals.append((pos, first))
        pos = last + 1
    if pos < CODE_UNITS:
        intervals.append((pos, CODE_UNITS))
    return intervals


def share_out(intervals, blocks, gaps, covered):
    """Shares blocks, gaps and covered units over free intervals so that each
    interval can be laid out: gaps never touch, every block has a unit."""
    lengths = [b - a for a, b in intervals]
    cov = apportion(covered, lengths)
    blk = apportion(blocks, cov)
    gap = apportion(gaps, [n - c for n, c in zip(lengths, cov)])
    n = len(intervals)
    for _ in range(1000):
        bad = False
        for i in range(n):
            open_units = lengths[i] - cov[i]
            if cov[i] and not blk[i]:
                j = max(range(n), key=lambda k: blk[k])
                blk[j] -= 1
                blk[i] += 1
                bad = True
            if open_units and not gap[i]:
                j = max(range(n), key=lambda k: gap[k])
                gap[j] -= 1
                gap[i] += 1
                bad = True
            if gap[i] > min(open_units, blk[i] + 1):
                j = max(range(n), key=lambda k: min(lengths[k] - cov[k], blk[k] + 1) - gap[k])
                gap[i] -= 1
                gap[j] += 1
                bad = True
        if not bad:
            return list(zip(blk, gap, cov))
    raise SystemExit(f"cannot lay out {intervals} with {blocks} blocks, {gaps} gaps")


def lay_interval(rng, first, length, blocks, gaps, covered):
    """Blocks and gaps for one free interval; returns the blocks as lines."""
    sizes = composition(rng, covered, blocks, cap=100) if blocks else []
    gap_sizes = composition(rng, length - covered, gaps) if gaps else []
    slots = set(rng.sample(range(blocks + 1), gaps))
    lines, pos, g = [], first, 0
    for k in range(blocks + 1):
        if k in slots:
            pos += gap_sizes[g]
            g += 1
        if k < blocks:
            lines.append((pos, sizes[k]))
            pos += sizes[k]
    assert pos == first + length
    return lines


def lay_code(rng, code, n_free, gaps, pinned):
    """The plain blocks of one code, pinned ones included."""
    bases = [l for l in pinned if l.role == "base"]
    covered = CODE_UNITS if code in WHOLE_CODES else COVERED_UNITS[code]
    covered -= sum(l.units() for l in bases if (l.end + 1) % UNIT == 0)
    intervals = split_intervals(bases)
    shares = share_out(intervals, n_free, gaps, covered)
    lines = list(bases)
    for (a, b), (blk, gap, cov) in zip(intervals, shares):
        for pos, size in lay_interval(rng, a, b - a, blk, gap, cov):
            lines.append(Line(code, pos * UNIT, (pos + size) * UNIT - 1))
    return sorted(lines, key=lambda l: l.start)


def add_extras(rng, code, lines, plan):
    """Cuts overlays and split blocks into the plain blocks of one code."""
    free = [l for l in lines if not l.pinned]
    rng.shuffle(free)
    extra = []

    def take(fits):
        for i, line in enumerate(free):
            if fits(line):
                return free.pop(i)
        raise SystemExit(f"no block in {code} fits an extra line")

    for _ in range(plan["partial"]):
        base = take(lambda l: l.units() >= 2)
        width = rng.randint(1, min(base.units() - 1, 10))
        offset = rng.randint(0, base.units() - width) * UNIT
        line = Line(code, base.start + offset, base.start + offset + width * UNIT - 1,
                    role="overlay")
        line.base = base
        extra.append(line)
    for _ in range(plan["half"]):
        base = take(lambda l: True)
        line = Line(code, base.start, base.start + UNIT // 2 - 1, role="overlay")
        line.base = base
        extra.append(line)
    for _ in range(plan["full"]):
        base = take(lambda l: True)
        line = Line(code, base.start, base.end, role="overlay")
        line.base = base
        extra.append(line)
    for i in range(plan["split"]):
        base = take(lambda l: True)
        # One unit is shared after its first thousand, the others halfway.
        if i < plan["thousand"]:
            cut = base.start + 1000
        else:
            cut = base.start + rng.randrange(base.units()) * UNIT + UNIT // 2
        tail = Line(code, cut, base.end, role="split")
        base.end = cut - 1
        base.role = "split"
        extra.append(tail)
    return extra


def assign_keys(rng, lines, pool):
    """Hands the keys of a code's pool to its lines that have none yet."""
    open_lines = [l for l in lines if l.key is None]
    assert len(open_lines) == len(pool), (lines[0].code, len(open_lines), len(pool))
    keys = list(pool)
    rng.shuffle(keys)
    for line, key in zip(open_lines, keys):
        line.key = key
    # A newer line on an older block belongs to another operator or region.
    for line in open_lines:
        if line.base is not None and line.key is line.base.key:
            for other in open_lines:
                if (other is not line and other.key is not line.key
                        and other.base is None and other is not line.base
                        and all(o.base is not other or o.key is not line.key for o in lines)):
                    line.key, other.key = other.key, line.key
                    break
    for line in lines:
        assert line.base is None or line.key is not line.base.key


def build_blocks(keys, rng):
    pinned = pinned_lines(keys)
    pools = place_keys(keys, pinned, rng)
    plan = plan_extras(pools, rng)
    pinned_in = {c: [l for l in pinned if l.code == c] for c in CODES}
    n_free = {}
    for c in CODES:
        unkeyed = sum(1 for l in pinned_in[c] if l.key is None)
        extras = sum(plan[c][kind] for kind, _ in EXTRA_KINDS)
        n_free[c] = len(pools[c]) - unkeyed - extras
    gapped = [c for c in CODES if c not in WHOLE_CODES]
    tails = sum(1 for l in pinned if l.role == "base" and (l.end + 1) % UNIT)
    spare = apportion(TOTAL_GAPS - tails - len(gapped), [n_free[c] for c in gapped])
    gaps = {c: 1 + g for c, g in zip(gapped, spare)}
    lines = []
    for c in CODES:
        code_lines = lay_code(rng, c, n_free[c], gaps.get(c, 0), pinned_in[c])
        code_lines += add_extras(rng, c, code_lines, plan[c])
        code_lines += [l for l in pinned_in[c] if l.role == "overlay"]
        assign_keys(rng, code_lines, pools[c])
        lines += code_lines
    return lines


# ---------------------------------------------------------------------------
# Dates and order of the range list.


def day_between(rng, first, last):
    return first + datetime.timedelta(days=rng.randint(0, (last - first).days))


def set_dates(rng, lines):
    """Dates every line; returns the lines registered in the last months."""
    last_old = RECENT_FROM - datetime.timedelta(days=1)
    overlaid = {id(l.base) for l in lines if l.base is not None}
    plain = [l for l in lines if l.role == "base" and not l.pinned and id(l) not in overlaid]
    for line in rng.sample([l for l in plain if CODE_SINCE[l.code] >= 2005], RECENT_BASES):
        line.recent = True
    top = [l for l in lines if l.recent or l.role == "overlay"]
    assert len(top) == RECENT_LINES, len(top)
    for line in top:
        if line.date is None:
            line.date = day_between(rng, RECENT_FROM, NEWEST - datetime.timedelta(days=1))
    free = [l for l in top if not l.pinned]
    newest = rng.sample(free, NEWEST_LINES + 1)
    for line in newest[:NEWEST_LINES]:
        line.date = NEWEST
    newest[NEWEST_LINES].date = RECENT_FROM
    # Blocks of the early years whose registration date was never recorded.
    old = [l for l in plain if not l.recent and CODE_SINCE[l.code] <= 2000]
    for line in rng.sample(old, UNKNOWN_DATE_LINES):
        line.date = UNKNOWN_DATE
    for line in lines:
        if line.date is None:
            line.date = day_between(rng, datetime.date(CODE_SINCE[line.code], 1, 1), last_old)
    return top


def company(name):
    """An operator name up to the end of its quoted company name."""
    return name[: name.index('"', name.index('"') + 1) + 1]


def order_lines(rng, lines, top, keys):
    """The newest registrations first, newest months mostly at the top; then
    the rest grouped by operator and region."""
    head = sorted((l for l in top if l.date == NEWEST), key=lambda l: (l.code, l.start))
    rest = [l for l in top if l.date != NEWEST]
    noisy = {id(l): l.date.toordinal() + rng.uniform(-20, 20) for l in rest}
    head += sorted(rest, key=lambda l: -noisy[id(l)])
    position = {}
    for i, key in enumerate(k for k in keys if not k.five_field):
        position[key] = i
    for key in (k for k in keys if k.five_field):
        position[key] = max(v for k, v in position.items()
                            if company(k.op.name) == company(key.op.name)) + 0.5
    groups = {}
    for line in lines:
        if not (line.recent or line.role == "overlay"):
            groups.setdefault(line.key, []).append(line)
    body = []
    for key in sorted(groups, key=lambda k: position[k]):
        group = groups[key]
        rng.shuffle(group)
        body += group
    return head + body


# ---------------------------------------------------------------------------
# The link list.

# The 3G branch in Новосибирская область was entered with a blank after it.
TRAILING_BLANK_KEY = PROFILE.text("blank_ended_link_key")


def link_lines(keys, slugs):
    ops = {k.op.name: k.op for k in keys}
    entries = [(k.op, k.region) for k in keys
               if not k.five_field and k.name not in UNLINKED]
    sorted_entries = sorted(entries, key=lambda e: f"{e[0].name} {e[1]}".lower())
    # Four operators were added at the end and never sorted in.
    late = [(ops[op], region) for op, region in ORPHAN_LINKS]
    lines = []
    for op, region in sorted_entries + late:
        key = f"{op.name} {region}"
        if key == TRAILING_BLANK_KEY:
            key += " "
        site = op.site(slugs[region]) if op.site else ""
        sms = op.sms(slugs[region]) if op.sms else ""
        logo = str(op.logo) if op.logo else ""
        lines.append(f"{key};{site};{sms};{logo}")
    return lines


# Other names of regions as the operators' sites write them.
SLUG_VARIANTS = {
    "Москва": ["msk", "moskva"], "Московская область": ["mo", "podmoskovye"],
    "Санкт-Петербург": ["piter", "peterburg"], "Ленинградская область": ["lo", "leningrad"],
    "Республика Башкортостан": ["bashkortostan", "bash"], "Республика Татарстан": ["tatarstan"],
    "Нижегородская область": ["nn", "nnovgorod"], "Приморский край": ["vladivostok"],
    "Республика Саха (Якутия)": ["yakutsk", "sakha"], "Краснодарский край": ["kuban"],
    "Ханты-Мансийский АО - Югра": ["hmao", "yugra"], "Ямало-Ненецкий АО": ["yanao"],
    "Кабардино-Балкарская Республика": ["nalchik"], "Карачаево-Черкесская Республика":
    ["cherkessk"], "Северная Осетия - Алания": ["vladikavkaz", "osetia"],
    "Удмуртская Республика": ["udmurtia"], "Чувашская Республика": ["chuvashia"],
    "Республика Марий Эл": ["yoshkar-ola", "mariel"], "Республика Мордовия": ["saransk"],
    "Еврейская автономная область": ["birobidzhan"], "Нарьян-Мар Ненецкий АО": ["naryan-mar"],
    "Республика Бурятия": ["ulan-ude"], "Республика Хакасия": ["khakasia"],
    "Чеченская Республика": ["chechnya"], "Республика Коми": ["syktyvkar"],
    "Республика Карелия": ["petrozavodsk"], "Республика Алтай": ["gorno-altaysk"],
    "Забайкальский край": ["zabaikalye"], "Камчатский край": ["petropavlovsk"],
    "Ставропольский край": ["stavropolye"], "Хабаровский край": ["khv"],
    "Алтайский край": ["altai-krai"], "Пермский край": ["permkrai"],
}


def tune_slugs(keys):
    """Picks, among the names that the sites give each region, the ones that
    bring the link list to its size; the first name wherever it can."""
    slugs = dict(SLUG)
    diff = LINKS_BYTES - sum(len(l.encode("cp1251")) + 2 for l in link_lines(keys, slugs))
    marker = "\x01"
    probe = dict.fromkeys(slugs, marker)
    uses = Counter()
    for line in link_lines(keys, probe):
        key = line.split(";")[0].strip()
        region = next(r for r in sorted(slugs, key=len, reverse=True) if key.endswith(" " + r))
        uses[region] += line.count(marker)
    reachable = {0: []}
    for region, variants in SLUG_VARIANTS.items():
        step = dict(reachable)
        for total, picks in reachable.items():
            for variant in variants:
                t = total + uses[region] * (len(variant) - len(slugs[region]))
                if t not in step or len(step[t]) > len(picks) + 1:
                    step[t] = picks + [(region, variant)]
        reachable = step
    if diff not in reachable:
        raise SystemExit(f"cannot bring the link list to its size, {diff} bytes off")
    slugs.update(reachable[diff])
    return slugs


def write_list(path, lines):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes("".join(line + "\r\n" for line in lines).encode("cp1251"))


def main():
    rng = random.Random(SEED)
    keys = build_keys(all_operators())
    tune_name_chars(keys, RANGE_NAME_CHARS)
    lines = build_blocks(keys, rng)
    top = set_dates(rng, lines)
    ordered = order_lines(rng, lines, top, keys)
    write_list(RANGES_PATH, [l.text() for l in ordered])
    write_list(LINKS_PATH, link_lines(keys, tune_slugs(keys)))


if __name__ == "__main__":
    main()
