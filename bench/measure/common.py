"""What the measurements share: where the programs and the results are, running the programs,
the generated inputs, and the rows each measurement prints (tab-separated: measure, target,
median, and "ok" or "OVER"). scripts/bench sets BENCH_BIN and BENCH_OUT."""

import json
import os
import random
import statistics
import subprocess
import time

BIN = os.environ["BENCH_BIN"]
OUT = os.environ["BENCH_OUT"]
SCALE = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def program(name):
    return os.path.join(BIN, name)


def out(name):
    return os.path.join(OUT, name)


def row(what, target, value, ok):
    print(f"{what}\t{target}\t{value}\t{'ok' if ok else 'OVER'}", flush=True)


def mb(kb):
    return f"{kb / 1024:.1f}"


def ratio_row(what, target, doc, limit, digits=1):
    """A row of a time_runs --vs result: the ratio, then both medians in milliseconds."""
    row(what, target,
        f"{doc['ratio']:.2f} ({doc['seconds'] * 1e3:.{digits}f} / "
        f"{doc['seconds_b'] * 1e3:.{digits}f} ms)", doc["ratio"] <= limit)


class Medians:
    """The medians of a Google Benchmark run, by benchmark name."""

    def __init__(self, doc):
        self.doc = doc

    def __getitem__(self, name):
        for b in self.doc["benchmarks"]:
            if b.get("aggregate_name") == "median" and \
                    b["run_name"].split("/iterations:")[0] == name:
                return b
        raise SystemExit(f"no median for {name}")

    def seconds(self, name):
        b = self[name]
        return b["real_time"] * SCALE[b["time_unit"]]


def benchmark(name, repetitions=7):
    """Runs a Google Benchmark program and keeps its JSON in the results."""
    result = subprocess.run(
        [program(name), f"--benchmark_repetitions={repetitions}",
         "--benchmark_report_aggregates_only=true", "--benchmark_format=json"],
        check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    with open(out(f"{name}.json"), "w") as f:
        f.write(result.stdout)
    return Medians(json.loads(result.stdout))


def time_runs(runs, *command, stdin=None, vs=None, env=None):
    """Whole processes timed from outside (bench/TimeRuns.cpp): medians of seconds and peak
    memory, and with vs the ratio of the two taken pair by pair."""
    args = [program("time_runs"), str(runs)]
    if stdin:
        args += ["--stdin", stdin]
    args += list(command)
    if vs:
        args += ["--vs", *vs]
    result = subprocess.run(args, check=True, stdout=subprocess.PIPE, text=True,
                            env=None if env is None else {**os.environ, **env})
    return json.loads(result.stdout)


def generated(name, *command):
    """A generated input, made once per results folder: the generators give the same bytes
    for the same arguments."""
    path = out(name)
    if not os.path.exists(path):
        with open(path + ".part", "wb") as f:
            subprocess.run([program(command[0]), *command[1:]], check=True, stdout=f)
        # As a file put in place long ago: one written in the last 2 s is waited for.
        os.utime(path + ".part", (time.time() - 60,) * 2)
        os.replace(path + ".part", path)
    return path


def texts(count, kind=None):
    suffix = f"-{kind}" if kind else ""
    return generated(f"texts{suffix}-{count}.txt", "generate_texts", str(count),
                     *([kind] if kind else []))


def registry(rows):
    return generated(f"registry-{rows}.csv", "generate_registry", str(rows))


def plan():
    """The four files of the whole plan at their real sizes."""
    folder = out("plan")
    files = [os.path.join(folder, f"{f}.csv") for f in ("ABC-3xx", "ABC-4xx", "ABC-8xx", "DEF-9xx")]
    if not all(os.path.exists(f) for f in files):
        os.makedirs(folder, exist_ok=True)
        subprocess.run([program("generate_plan"), folder], check=True)
        for f in files:
            os.utime(f, (time.time() - 60,) * 2)
    return files


def long_line(name, make):
    """One line of 32 MB, as a file without line breaks gives."""
    path = out(name)
    if not os.path.exists(path):
        with open(path, "w") as f:
            f.write(make(32 << 20) + "\n")
    return path


def nines(size):
    return "9 " * (size // 2)


def numbers(size):
    r = random.Random(1)
    parts, n = [], 0
    while n < size:
        s = "9%09d " % r.randrange(10**9)
        parts.append(s)
        n += len(s)
    return "".join(parts)


median = statistics.median
