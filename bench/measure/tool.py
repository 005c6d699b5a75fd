"""The lookup tool: in process (batch_bench), and as a whole process over generated texts, long
lines, a made-up registry of the real file's shape and the whole plan's four files; and its
index against the linear scan (batch_agreement)."""

import json
import subprocess

from common import (benchmark, long_line, mb, nines, numbers, plan, program, ratio_row,
                    registry, row, texts, time_runs)

tool = program("sotoskop-lookup")

batch = benchmark("batch_bench", repetitions=5)
rate = batch["BM_BatchLookup"]["items_per_second"]
row("Batch lookups per second, one core (in process)", ">= 1,000,000", f"{rate:,.0f}",
    rate >= 1e6)
t1m = time_runs(5, tool, stdin=texts(1000000))
t10k = time_runs(5, tool, stdin=texts(10000))
rate = 1e6 / t1m["seconds"]
row("Batch tool, 1,000,000 lines, stdin to stdout", ">= 1,000,000 /s", f"{rate:,.0f} /s",
    rate >= 1e6)
row("Batch tool peak memory, 1,000,000 vs 10,000 lines", "constant",
    f"{mb(t1m['peak_kb'])} vs {mb(t10k['peak_kb'])} MB", t1m["peak_kb"] - t10k["peak_kb"] < 1024)
for name, make, label in [("line-nines.txt", nines, "a 32 MB line of '9 '"),
                          ("line-numbers.txt", numbers, "a 32 MB line of numbers")]:
    s = time_runs(3, tool, stdin=long_line(name, make))["seconds"]
    row(f"Batch tool, {label}", "<= 2 s", f"{s:.2f} s", s <= 2)

# The registry of 17,000 rows, as today's file, and ten times that.
small = ["--registry", registry(17000)]
r1m = time_runs(5, tool, *small, stdin=texts(1000000))
r10k = time_runs(5, tool, *small, stdin=texts(10000))
rate = 1e6 / r1m["seconds"]
row("Registry mode (17,000 rows), 1,000,000 lines, stdin to stdout", ">= 2,000,000 /s",
    f"{rate:,.0f} /s", rate >= 2e6)
ratio_row("Registry mode, one lookup / built-in, whole process", "<= 2",
          time_runs(21, tool, *small, "9160000000", vs=[tool, "9160000000"]), 2)
row("Registry mode peak memory, 1,000,000 vs 10,000 lines", "< 40 MB, constant",
    f"{mb(r1m['peak_kb'])} vs {mb(r10k['peak_kb'])} MB",
    r1m["peak_kb"] < 40 * 1024 and r1m["peak_kb"] - r10k["peak_kb"] < 1024)

whole = [arg for f in plan() for arg in ("--registry", f)]
p1m = time_runs(5, tool, *whole, stdin=texts(1000000, "plan"))
p10k = time_runs(5, tool, *whole, stdin=texts(10000, "plan"))
one = time_runs(11, tool, *whole, "9160000000", vs=[tool, "9160000000"])
# The answering alone: the loading, the same in both runs, drops out.
rate = 990_000 / (p1m["seconds"] - p10k["seconds"])
row("Whole plan (four files), 1,000,000 mixed lines, load excluded", ">= 2,000,000 /s",
    f"{rate:,.0f} /s", rate >= 2e6)
row("Whole plan, loading the four files (whole process, one lookup)", "< 0.5 s",
    f"{one['seconds']:.3f} s", one["seconds"] < 0.5)
ratio_row("Whole plan, one lookup / built-in, whole process", "<= 3", one, 3)
row("Whole plan peak memory, 1,000,000 vs 10,000 lines", "< 120 MB, constant",
    f"{mb(p1m['peak_kb'])} vs {mb(p10k['peak_kb'])} MB",
    p1m["peak_kb"] < 120 * 1024 and p1m["peak_kb"] - p10k["peak_kb"] < 1024)

small_read, large_read = (batch.seconds(f"BM_RegistryRead/{n}") for n in (17000, 170000))
per_row = (large_read / 170000) / (small_read / 17000)
load = time_runs(7, tool, "--registry", registry(170000), "9160000000",
                 vs=[tool, *small, "9160000000"])
row("Registry read, time per row, 170,000 vs 17,000 rows", "linear (<= 1.5)",
    f"{per_row:.2f} ({large_read * 1e3:.0f} / {small_read * 1e3:.1f} ms; whole process "
    f"{load['seconds'] * 1e3:.0f} / {load['seconds_b'] * 1e3:.0f} ms)", per_row <= 1.5)

agreement = json.loads(subprocess.run([program("batch_agreement")], stdout=subprocess.PIPE,
                                      text=True).stdout)
row("Batch index vs linear scan (release check)", "no difference",
    f"{agreement['numbers_differing']} of {agreement['numbers']:,} numbers, "
    f"{agreement['texts_differing']} of {agreement['texts']:,} texts differ",
    agreement["numbers_differing"] == 0 and agreement["texts_differing"] == 0)
