#!/usr/bin/python3
"""Numbers read out of texts: sotoskop-lookup's registry mode against phonenumbers' matcher.

    bench/number_texts.py BIN REGISTRY... [--rate COUNT]

BIN is the build's bin directory (generate_number_texts, sotoskop-lookup); REGISTRY the files
the tool answers from. Every fixture number is written in every style inside every context
(generate_number_texts), each text knowing its numbers; the tool reads them with --all and
phonenumbers.PhoneNumberMatcher(text, "RU", leniency=Leniency.VALID) reads the same texts.
The table gives, by family of context, the numbers each found rightly, the numbers each found
that the text does not hold (wrong) and the text's numbers each missed.

With --rate, COUNT texts drawn at random are answered by the tool from standard input to
/dev/null, with and without --all, five times each in turn; the medians are printed as lines a
second. Figures only: nothing fails here.
"""

import collections
import os
import statistics
import subprocess
import sys
import tempfile
import time

import phonenumbers
from phonenumbers import Leniency, PhoneNumberMatcher


def records(generator, *args):
    out = subprocess.run([generator, *args], capture_output=True, check=True).stdout
    for line in out.decode().splitlines():
        family, numbers, text = line.split("\x1f")
        yield family, numbers.split(), text


def ours(tool, registry, texts):
    """The numbers the tool's --all answers give for each text, in order."""
    args = [tool, "--all", *(a for path in registry for a in ("--registry", path))]
    out = subprocess.run(args, input="\n".join(texts).encode() + b"\n", capture_output=True,
                         check=True).stdout.decode()
    found = [[] for _ in texts]
    for line in out.splitlines():
        fields = line.split("\t")
        if fields[0] in ("Found", "NotFound"):
            found[int(fields[-1]) - 1].append(fields[1])
    return found


def matchers(texts):
    found = []
    for text in texts:
        numbers = []
        for match in PhoneNumberMatcher(text, "RU", leniency=Leniency.VALID):
            n = match.number
            # A number of another country (Kazakhstan's share +7) is no claim of a Russian one.
            if n.country_code == 7 and phonenumbers.region_code_for_number(n) == "RU":
                numbers.append(str(n.national_number))
        found.append(numbers)
    return found


def score(truth, found):
    """Right, wrong and missed numbers of one text."""
    left = collections.Counter(truth)
    right = wrong = 0
    for number in found:
        if left[number] > 0:
            left[number] -= 1
            right += 1
        else:
            wrong += 1
    return right, wrong, sum(left.values())


def table(generator, tool, registry):
    rows = list(records(generator))
    texts = [text for _, _, text in rows]
    results = {"sotoskop": ours(tool, registry, texts), "phonenumbers": matchers(texts)}
    sums = collections.OrderedDict()
    for k, (family, truth, _) in enumerate(rows):
        for who, found in results.items():
            r = sums.setdefault(family, {}).setdefault(who, [0, 0, 0])
            for i, v in enumerate(score(truth, found[k])):
                r[i] += v
    families = list(sums) + ["all"]
    sums["all"] = {who: [sum(sums[f][who][i] for f in families[:-1]) for i in range(3)]
                   for who in results}
    print(f"{len(rows)} texts, {sum(len(t) for _, t, _ in rows)} numbers\n")
    print(f"| {'family':<18} | {'ours: right':>11} | {'wrong':>5} | {'missed':>6} | "
          f"{'found':>6} | {'matcher: right':>14} | {'wrong':>5} | {'missed':>6} | {'found':>6} |")
    print("|" + "|".join("-" * w for w in (20, 13, 7, 8, 8, 16, 7, 8, 8)) + "|")
    for family in families:
        cells = []
        for who, width in (("sotoskop", 11), ("phonenumbers", 14)):
            right, wrong, missed = sums[family][who]
            share = 100.0 * right / max(1, right + missed)
            cells.append(f"{right:>{width}} | {wrong:>5} | {missed:>6} | {share:5.1f}%")
        print(f"| {family:<18} | " + " | ".join(cells) + " |")


def rate(generator, tool, registry, count):
    args = [tool, *(a for path in registry for a in ("--registry", path))]
    with tempfile.NamedTemporaryFile("w+b", suffix=".txt") as texts:
        for _, _, text in records(generator, str(count)):
            texts.write(text.encode() + b"\n")
        texts.flush()
        times = {"last number": [], "--all": []}
        for _ in range(5):
            for name, extra in (("last number", []), ("--all", ["--all"])):
                texts.seek(0)
                with open(os.devnull, "wb") as null:
                    start = time.perf_counter()
                    subprocess.run([*args, *extra], stdin=texts, stdout=null,
                                   stderr=subprocess.DEVNULL, check=True)
                    times[name].append(time.perf_counter() - start)
    medians = {name: statistics.median(t) for name, t in times.items()}
    for name, t in medians.items():
        print(f"{name:<12} {count / t:>12,.0f} lines/s (median of 5, {t:.3f} s, load included)")
    print(f"--all / last number: {medians['last number'] / medians['--all']:.2f}")


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    count = None
    if "--rate" in argv:
        at = argv.index("--rate")
        count = int(argv[at + 1])
        argv = argv[:at] + argv[at + 2:]
    bin_dir, registry = argv[1], argv[2:]
    generator = os.path.join(bin_dir, "generate_number_texts")
    tool = os.path.join(bin_dir, "sotoskop-lookup")
    table(generator, tool, registry)
    if count:
        print()
        rate(generator, tool, registry, count)


if __name__ == "__main__":
    main(sys.argv)
