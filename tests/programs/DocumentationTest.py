#!/usr/bin/env python3
"""The lookup tool's help, its manual page and the README say the same things.

The program's own --help is the source of truth: every option it lists is in the manual page
and in the README's sections on the tool and the service, with the same defaults and values;
every option those two name is one the program takes; what they say of the service and of
exit statuses agrees; and the README's examples print what the program prints.

Usage: DocumentationTest.py PROGRAM SOURCE_DIR [unittest options]
"""

import os
import re
import shlex
import subprocess
import sys
import tempfile
import time
import unittest

PROGRAM = ""  # the tool under test, from the command line
SOURCE = ""  # the project's source folder, from the command line

# Values to try each option with, by the name the help gives its value; an option whose help
# lists its values is tried with each of them.
SAMPLE_VALUES = {
    "FILE": ["DEF-9xx.csv"],  # --help answers before any file is read
    "[ADDRESS:]PORT": ["8077", "127.0.0.1:0", "[::1]:8077"],
    "BYTES": ["64M", "1024"],
    "N": ["2"],
    "SECONDS": ["10"],
    "ORIGIN": ["https://example.org"],
    "DIR": ["/var/lib/sotoskop"],
    "URL": ["https://example.org/downloads/"],
}

# Not the dashes of a table's rule.
OPTION = re.compile(r"(?<![\w-])--(?:[a-z][a-z-]*)?(?![\w-])")
ENDPOINT = re.compile(r"\b(GET|HEAD|POST|PUT|DELETE|OPTIONS|PATCH) (/[a-z]*)")
MEDIA_TYPE = re.compile(r"\b(?:application|text)/[a-z][a-z0-9+-]*(?:\.[a-z0-9+-]+)*")
ERROR_STATUS = re.compile(r"\b[45]\d\d\b")
SIZE = re.compile(r"\b\d+ [KMG]iB\b")


def run(arguments, cwd=None, stdout=subprocess.PIPE):
    return subprocess.run([PROGRAM, *arguments], stdout=stdout, stderr=subprocess.PIPE,
                          cwd=cwd, timeout=60)


def flat(text):
    """Runs of white space as one space, for phrases that a line break may split."""
    return " ".join(text.split())


class Help:
    """The options, their value names and their descriptions, and the endpoints, as --help
    lists them: each entry is a line starting with two spaces and the option, its description
    after a gap, continued on lines indented further."""

    ENTRY = re.compile(r"^  (--[a-z-]*|(?:GET|POST) \S+)(?: (\S+))?(?: {2,}(.*))?$")

    def __init__(self, text):
        self.text = text
        self.options = {}  # option -> (value name or None, description)
        self.endpoints = set()
        last = None
        for line in text.splitlines():
            entry = self.ENTRY.match(line)
            if entry:
                name, value, description = entry.groups()
                if name.startswith("--"):
                    self.options[name] = (value, description or "")
                    last = name
                else:
                    self.endpoints.add(tuple(name.split("?")[0].split(" ")))
                    last = None
            elif last and re.match(r"^ {8,}\S", line):
                value, description = self.options[last]
                self.options[last] = (value, description + " " + line.strip())
            else:
                last = None

    def choices(self, option):
        """The values an option takes when its description lists them: 'tsv (the default),
        csv (with a header row) or jsonl' gives tsv, csv and jsonl."""
        bare = re.sub(r" ?\([^)]*\)", "", self.options[option][1]).strip()
        if re.fullmatch(r"\w+(?:, \w+)* or \w+", bare):
            return re.findall(r"\w+", bare.replace(" or ", " "))
        return []

    def values(self, option):
        """The values an option's description names: numbers, sizes, addresses, suffixes and
        choices."""
        description = self.options[option][1]
        found = re.findall(r"(?<![\w.])\d[\w.]*|\[[0-9a-f:]+\]", description)
        found += re.findall(r"\b[KMG]\b(?=[,;)])", description)
        return found + self.choices(option)

    def defaults(self, option):
        """The default, where the description gives it as a value: '64M' from '(default 64M;
        K, M, G)', 'tsv' from 'tsv (the default)'; not 'one per core'."""
        description = self.options[option][1]
        found = re.findall(r"\(default:? ([^;) ]+)[;)]", description)
        found += re.findall(r"(\w+) \(the default\)", description)
        return [d for d in found if d in self.values(option)]


def roff_text(line):
    """A line of the manual page as it reads: escapes resolved, font macros dropped."""
    line = re.sub(r"\\f[BIRP]", "", line)
    for escape, character in ((r"\-", "-"), (r"\(aq", "'"), (r"\(dq", '"'), (r"\(en", "–"),
                              (r"\e", "\\"), (r"\&", "")):
        line = line.replace(escape, character)
    macro = re.match(r"^\.(B|I|BI|IB|BR|RB|IR|RI)\b ?(.*)$", line)
    if macro:
        # Alternating fonts join their words; quoted words keep their spaces.
        words = re.findall(r'"([^"]*)"|(\S+)', macro.group(2))
        joined = "".join(a or b for a, b in words)
        line = joined if len(macro.group(1)) == 2 else " ".join(a or b for a, b in words)
    elif line.startswith("."):
        return ""
    return line


class ManualPage:
    """The sections of the manual page, and in OPTIONS and EXIT STATUS the entries each
    '.TP' opens: the tag line and the text under it."""

    def __init__(self, source):
        self.sections = {}
        self.examples = []  # lines between .EX and .EE
        section, example = None, False
        for line in source.splitlines():
            if line.startswith(".SH "):
                section = line[4:].strip('"')
                self.sections[section] = []
            elif line.startswith(".EX"):
                example = True
            elif line.startswith(".EE"):
                example = False
            elif example:
                self.examples.append(roff_text(line))
            elif section:
                self.sections[section].append(line)

    def text(self, section):
        return flat(" ".join(roff_text(line) for line in self.sections[section]))

    def entries(self, section):
        """Tag -> text of each '.TP' entry of the section: the line after '.TP', and what
        follows it up to the next."""
        lines = self.sections[section]
        starts = [i for i, line in enumerate(lines) if line.startswith(".TP")] + [len(lines)]
        return {flat(roff_text(lines[start + 1])):
                flat(" ".join(roff_text(line) for line in lines[start + 2:end]))
                for start, end in zip(starts, starts[1:])}

    def prose(self):
        """Everything but the examples, as text."""
        return " ".join(self.text(section) for section in self.sections)


class Readme:
    """The README's sections on the tool and the service, from '## Batch lookup' up to
    '## Benchmarks': each section's prose apart from the lines of its code blocks."""

    FIRST = "## Batch lookup"
    LAST = "## Benchmarks"

    def __init__(self, source):
        start, end = source.index(self.FIRST), source.index(self.LAST)
        self.source = source[start:end]
        self.sections = []  # (heading, prose, code lines)
        self.fences = []  # each fenced block's lines
        heading, prose, code, fence = None, [], [], None
        for line in self.source.splitlines():
            if fence is not None:
                if line.startswith("```"):
                    self.fences.append(fence)
                    code += fence
                    fence = None
                else:
                    fence.append(line)
            elif line.startswith("```"):
                fence = []
            elif line.startswith("#"):
                if heading:
                    self.sections.append((heading, "\n".join(prose), code))
                heading, prose, code = line, [], []
            else:
                prose.append(line)
        self.sections.append((heading, "\n".join(prose), code))

    def prose(self):
        return flat(" ".join(readable(p) for _, p, _ in self.sections))

    def about(self, option):
        """The paragraphs and list items that name the option, as text."""
        blocks = []
        for _, prose, _ in self.sections:
            blocks += re.split(r"\n\s*\n|\n(?=- )", prose)
        return flat(" ".join(readable(b) for b in blocks if option in options_in_markdown(b)))


def readable(markdown):
    return markdown.replace("`", "").replace("**", "")


def ours(command_line):
    """The options a command line gives this tool: none when it runs another program."""
    words = command_line.lstrip("$# ").split()
    if not words or os.path.basename(words[0]) != "sotoskop-lookup":
        return set()
    return set(OPTION.findall(" ".join(words[1:]).split("|")[0]))


def options_in_markdown(prose):
    """Options named in prose: outside code spans, and in spans that start with an option or
    this tool; a span that runs another program (curl, systemctl) names that one's."""
    found = set()
    for i, piece in enumerate(re.split(r"`", prose)):
        if i % 2 == 0:
            found |= set(OPTION.findall(piece))
        elif piece.startswith("--"):
            found |= set(OPTION.findall(piece.split()[0]))
        else:
            found |= ours(piece)
    return found


class Documentation(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        done = run(["--help"])
        assert done.returncode == 0, done.stderr.decode()
        cls.help = Help(done.stdout.decode())
        with open(os.path.join(SOURCE, "packaging", "sotoskop-lookup.1"), encoding="utf-8") as f:
            cls.man = ManualPage(f.read())
        with open(os.path.join(SOURCE, "README.md"), encoding="utf-8") as f:
            cls.readme = Readme(f.read())

    def test_help_is_read(self):
        # A help whose layout this test no longer reads would make every other check vacuous.
        self.assertGreaterEqual(len(self.help.options), 10, self.help.text)
        self.assertIn("--", self.help.options)
        self.assertIn(("GET", "/health"), self.help.endpoints)

    def test_the_program_takes_every_option_its_help_lists(self):
        for option, (value, _) in self.help.options.items():
            if option == "--":
                continue
            samples = [None] if value is None else (
                self.help.choices(option) or SAMPLE_VALUES.get(value))
            self.assertTrue(samples, f"no sample value for {option} {value}")
            for sample in samples:
                arguments = [option] + ([] if sample is None else [sample])
                if option not in ("--help", "--version"):
                    arguments.append("--help")
                with self.subTest(arguments=arguments):
                    done = run(arguments)
                    self.assertEqual(done.returncode, 0, done.stderr.decode())
        # After "--" an option is a text.
        done = run(["--", "--help"])
        self.assertEqual((done.returncode, done.stdout.decode().split("\t")[0]), (0, "NoNumber"))

    def test_the_manual_page_has_an_entry_for_every_option_and_no_other(self):
        tags = {OPTION.match(tag).group(0) for tag in self.man.entries("OPTIONS")
                if OPTION.match(tag)}
        self.assertEqual(tags, set(self.help.options))

    def test_every_option_the_manual_page_names_is_the_programs(self):
        named = set(OPTION.findall(self.man.prose()))
        for line in self.man.examples:
            named |= ours(line)
        self.assertLessEqual(named - {"--"}, set(self.help.options))
        self.assertIn("--serve", named)

    def test_the_readme_names_every_option_and_no_other(self):
        named = set()
        for _, prose, code in self.readme.sections:
            named |= options_in_markdown(prose)
            for line in code:
                named |= ours(line)
        self.assertEqual(named, set(self.help.options))

    def test_defaults_and_values_agree(self):
        entries = {OPTION.match(tag).group(0): text
                   for tag, text in self.man.entries("OPTIONS").items() if OPTION.match(tag)}
        for option in self.help.options:
            places = {"manual page": entries.get(option, ""),
                      "README": self.readme.about(option)}
            for default in self.help.defaults(option):
                said = re.compile(rf"default:? {re.escape(default)}\b|"
                                  rf"\b{re.escape(default)} (?:\(the default\)|is the default)",
                                  re.IGNORECASE)
                for where, text in places.items():
                    with self.subTest(option=option, default=default, where=where):
                        self.assertRegex(text, said)
            for value in self.help.values(option):
                for where, text in places.items():
                    with self.subTest(option=option, value=value, where=where):
                        self.assertRegex(text, rf"(?<![\w.]){re.escape(value)}(?!\w|\.\w)")

    def test_the_endpoints_agree(self):
        service = self.man.text("THE SERVICE")
        readme = self.readme.prose()
        self.assertEqual(set(ENDPOINT.findall(service)), self.help.endpoints)
        self.assertEqual(set(ENDPOINT.findall(readme)), self.help.endpoints)

    def test_the_service_is_described_alike(self):
        # The help leaves these to the manual page and the README; they must not part.
        manual = self.man.text("THE SERVICE") + " " + self.man.text("OPTIONS")
        # The service's own sections: the registry's, before them, quote numbers such as 495.
        headings = [heading for heading, _, _ in self.readme.sections]
        service = headings.index("## The lookup service")
        readme = flat(" ".join(readable(p) for _, p, _ in self.readme.sections[service:]))
        for name, pattern in (("media types", MEDIA_TYPE), ("error statuses", ERROR_STATUS),
                              ("request limits", SIZE)):
            with self.subTest(name):
                self.assertEqual(set(pattern.findall(readme)), set(pattern.findall(manual)))

    def test_the_exit_statuses_agree_with_the_program(self):
        documented = {int(tag) for tag in self.man.entries("EXIT STATUS")}
        said = {int(n) for n in re.findall(r"\b(?:status|code) (\d+)", self.readme.prose())}
        self.assertEqual(said, documented)
        with open(os.devnull, "w") as null, open("/dev/full", "w") as full:
            seen = {run(["9160000000"], stdout=null).returncode,
                    run(["9160000000"], stdout=full).returncode,
                    run(["--no-such-option"]).returncode}
        # --update's "nothing new" needs a server that has nothing new: the update's test.
        self.assertEqual(seen | {3}, documented)

    def test_the_version_is_the_programs(self):
        version = run(["--version"]).stdout.decode().split()[-1]
        for page in ("sotoskop-lookup.1", "sotoskop.1"):
            with open(os.path.join(SOURCE, "packaging", page), encoding="utf-8") as f:
                title = f.readline()
            with self.subTest(page):
                self.assertIn(f'"Сотоскоп {version}"', title)
        with open(os.path.join(SOURCE, "README.md"), encoding="utf-8") as f:
            self.assertIn(f"sotoskop_{version}-1_amd64.deb", f.read())

    def test_the_readme_examples_print_what_the_program_prints(self):
        # A file an example reads is a block that shows it with cat.
        files = {block[0].split()[2]: block[1:] for block in self.readme.fences
                 if len(block) > 1 and block[0].startswith("$ cat ")}
        self.assertGreaterEqual(len(files), 1)
        examples = [block for block in self.readme.fences
                    if block and re.match(r"^\$ \S*sotoskop-lookup ", block[0]) and
                    "--serve" not in block[0]]
        self.assertGreaterEqual(len(examples), 2)
        with tempfile.TemporaryDirectory() as folder:
            for name, lines in files.items():
                path = os.path.join(folder, name)
                with open(path, "w", encoding="utf-8") as f:
                    f.write("\n".join(lines) + "\n")
                # As a file put in place long before it is read: one just written is waited for.
                os.utime(path, (time.time() - 60,) * 2)
            for command, *expected in examples:
                with self.subTest(command):
                    done = run(shlex.split(command)[2:], cwd=folder)
                    self.assertEqual(done.returncode, 0, done.stderr.decode())
                    # Messages come before the answers; the README does not show the tabs
                    # that end a line of empty fields.
                    printed = (done.stderr + done.stdout).decode().splitlines()
                    self.assertEqual([line.rstrip("\t") for line in printed], expected)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    SOURCE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
