"""Reads resources/directory/profile.txt, the figures that the built-in lists show,
for the generator that aims at them and the checker that holds the lists to them."""

import datetime
from pathlib import Path

PATH = Path(__file__).resolve().parent.parent / "resources" / "directory" / "profile.txt"


class Profile:
    def __init__(self, path=PATH):
        self._values = {}
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            name, equals, value = line.partition("=")
            name = name.strip()
            if not equals or not name or name in self._values:
                raise SystemExit(f"{path.name}:{number}: expected a new 'name = value'")
            self._values[name] = value.strip()

    def text(self, name):
        return self._values[name]

    def texts(self, name):
        return [t.strip() for t in self._values[name].split(";")]

    def fields(self, name):
        """A line written as the lists write it, split at its separators."""
        return self._values[name].split(";")

    def number(self, name):
        return int(self._values[name])

    def numbers(self, name):
        return [int(n) for n in self._values[name].split()]

    def codes(self, name):
        """The codes in the order written, a-b expanded."""
        codes = []
        for item in self._values[name].split():
            first, _, last = item.partition("-")
            codes += range(int(first), int(last or first) + 1)
        return codes

    def date(self, name):
        return datetime.datetime.strptime(self._values[name], "%d.%m.%Y").date()
