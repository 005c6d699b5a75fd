"""Figures of the Python module, each printed as one line of JSON for scripts/bench.

    python_bench.py rates TEXTS REGISTRY TOOL  lookup_many and lookup_frame over the texts,
                                               from the registry and the built-in directory,
                                               in turn with the lookup tool over them
    python_bench.py phonenumbers COUNT FILE... the module against phonenumbers on the same
                                               numbers, drawn from the registry files' blocks
    python_bench.py dask REGISTRY PART...      Dask with one worker process, then two, over
                                               the texts of the part files, a partition each
    python_bench.py load FILE...               import sotoskop and load the registry files,
                                               in a fresh interpreter each run

Run with Debian's python3 and the module on PYTHONPATH (build-release/python). Wall time;
medians of repeated runs.
"""

import json
import random
import re
import statistics
import sys
import time
import warnings

import sotoskop

RUNS = 5


def median_seconds(call, runs=RUNS):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        result = call()
        times.append(time.perf_counter() - start)
        del result
    return statistics.median(times)


def read_lines(path):
    with open(path, encoding="utf-8", errors="surrogateescape", newline="\n") as f:
        return f.read().split("\n")[:-1]


def rates(texts_path, registry_path, tool):
    """The module's calls and the tool over the same texts, in turn, so that both see the
    machine's slow and fast minutes alike."""
    import subprocess

    texts = read_lines(texts_path)
    figures = {"texts": len(texts)}
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", sotoskop.RegistryWarning)
        sources = {"registry": (sotoskop.Registry(registry_path), ["--registry", registry_path]),
                   "directory": (sotoskop.Directory(), [])}

    def run_tool(args):
        with open(texts_path, "rb") as given:
            subprocess.run([tool, *args], stdin=given, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, check=True)

    for name, (source, args) in sources.items():
        calls = {f"tool_{name}": lambda a=args: run_tool(a),
                 f"lookup_many_{name}": lambda s=source: s.lookup_many(texts),
                 f"lookup_frame_{name}": lambda s=source: sotoskop.lookup_frame(texts, s)}
        times = {key: [] for key in calls}
        for _ in range(RUNS):
            for key, call in calls.items():
                times[key].append(median_seconds(call, runs=1))
        figures.update({key: statistics.median(t) for key, t in times.items()})
    return figures


def blocks(paths):
    """The blocks of the registry files: (code, first, last)."""
    row = re.compile(r"^\ufeff?(\d{3});(\d{1,7});(\d{1,7});", re.M)
    found = []
    for path in paths:
        with open(path, encoding="utf-8", errors="replace") as f:
            found += [(int(c), int(a), int(b)) for c, a, b in row.findall(f.read())]
    return found


def phonenumbers_race(count, paths, seed, trunk, ours):
    """`count` numbers drawn from the files' blocks and written as people write them (after
    `trunk`), timed through `ours(numbers, registry)` and phonenumbers' parse, carrier and
    geocoder, three times in turn, so that both see the machine's slow and fast minutes alike.
    Gives the numbers, the registry and the two medians."""
    import phonenumbers
    from phonenumbers import carrier, geocoder

    r = random.Random(seed)
    numbers = []
    for code, first, last in r.choices(blocks(paths), k=count):
        n = r.randrange(first, last + 1)
        numbers.append(f"{trunk} ({code}) {n // 10000:03d}-{n // 100 % 100:02d}-{n % 100:02d}")
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", sotoskop.RegistryWarning)
        registry = sotoskop.Registry(paths)

    def theirs():
        answers = []
        for text in numbers:
            number = phonenumbers.parse(text, "RU")
            answers.append((carrier.name_for_number(number, "ru"),
                            geocoder.description_for_number(number, "ru")))
        return answers

    mine, others = [], []
    for _ in range(3):
        mine.append(median_seconds(lambda: ours(numbers, registry), runs=1))
        others.append(median_seconds(theirs, runs=1))
    return numbers, registry, statistics.median(mine), statistics.median(others)


def against_phonenumbers(count, paths):
    numbers, registry, ours, theirs = phonenumbers_race(
        count, paths, 21, "+7", lambda numbers, registry: registry.lookup_many(numbers))
    found = sum(a.verdict == "Found" for a in registry.lookup_many(numbers))
    return {"numbers": count, "sotoskop": ours, "phonenumbers": theirs, "sotoskop_found": found}


def read_part(path, start):
    import pandas

    lines = read_lines(path)
    return pandas.Series(lines, index=pandas.RangeIndex(start, start + len(lines)),
                         dtype=object)


def on_dask(registry_path, parts):
    import dask.dataframe
    import distributed

    import sotoskop.dask

    sizes = [len(read_lines(p)) for p in parts]
    starts = [sum(sizes[:i]) for i in range(len(parts))]
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", sotoskop.RegistryWarning)
        source = sotoskop.Registry(registry_path)
    figures = {"texts": sum(sizes), "partitions": len(parts)}
    for workers in (1, 2):
        with distributed.LocalCluster(n_workers=workers, processes=True, threads_per_worker=1,
                                      dashboard_address=None) as cluster, \
                distributed.Client(cluster) as client:
            # The texts are read into the workers first: what is timed is the lookup.
            texts = dask.dataframe.from_map(read_part, parts, starts).persist()
            distributed.wait(texts)
            times = []
            for _ in range(RUNS):
                with distributed.get_task_stream(client) as stream:
                    start = time.perf_counter()
                    answers = sotoskop.dask.lookup(texts, source=source).persist()
                    distributed.wait(answers)
                    times.append(time.perf_counter() - start)
                del answers
            # Where the last run's time went, summed over its tasks.
            spent = {}
            for task in stream.data:
                for part in task["startstops"]:
                    spent[part["action"]] = (spent.get(part["action"], 0.0) +
                                             part["stop"] - part["start"])
        figures[f"workers_{workers}"] = {"seconds": statistics.median(times), "spent": spent}
    return figures


LOAD = """
import time
start = time.perf_counter()
import sys, warnings
import sotoskop
with warnings.catch_warnings():
    warnings.simplefilter("ignore", sotoskop.RegistryWarning)
    rows = sotoskop.Registry(sys.argv[1:]).rows
print(time.perf_counter() - start, rows)
"""


def import_and_load(paths):
    import subprocess

    times = []
    for _ in range(7):
        done = subprocess.run([sys.executable, "-c", LOAD, *paths], capture_output=True,
                              text=True, check=True)
        seconds, rows = done.stdout.split()
        times.append(float(seconds))
    return {"seconds": statistics.median(times), "rows": int(rows)}


def main(argv):
    what, *args = argv
    if what == "rates":
        figures = rates(*args)
    elif what == "phonenumbers":
        figures = against_phonenumbers(int(args[0]), args[1:])
    elif what == "dask":
        figures = on_dask(args[0], args[1:])
    elif what == "load":
        figures = import_and_load(args)
    else:
        raise SystemExit(__doc__)
    print(json.dumps(figures))


if __name__ == "__main__":
    main(sys.argv[1:])
