"""The Python module under Debian's python3 (bench/python_bench.py): the million texts the tool
answered, in both modes, each call in turn with the tool; phonenumbers on numbers of the whole
plan's blocks; Dask over four million texts in eight part files; and a fresh interpreter's
import and load of the whole plan; then the interpreter lock's share of a call, two threads
over one and lookup_frame against phonenumbers (bench/python_threads.py)."""

import json
import os
import shutil
import subprocess

from common import BIN, out, plan, program, registry, row, texts

here = os.path.dirname(os.path.abspath(__file__))
env = {**os.environ, "PYTHONPATH": os.path.join(os.path.dirname(BIN), "python")}


def python_bench(*args, stderr=None):
    result = subprocess.run(["/usr/bin/python3", os.path.join(here, "..", "python_bench.py"),
                             *args], check=True, stdout=subprocess.PIPE, stderr=stderr,
                            text=True, env=env)
    return json.loads(result.stdout)


def python_threads(*args):
    result = subprocess.run(["/usr/bin/python3", os.path.join(here, "..", "python_threads.py"),
                             *args], check=True, stdout=subprocess.PIPE, text=True, env=env)
    return json.loads(result.stdout)


py = python_bench("rates", texts(1000000), registry(17000), program("sotoskop-lookup"))
for source in ("directory", "registry"):
    tool = py["texts"] / py[f"tool_{source}"]
    mode = "built-in directory" if source == "directory" else "registry of 17,000 rows"
    for call in ("lookup_many", "lookup_frame"):
        rate = py["texts"] / py[f"{call}_{source}"]
        row(f"Python {call}, 1,000,000 texts, {mode} / the tool's lines/s", ">= 0.5",
            f"{rate / tool:.2f} ({rate:,.0f} / {tool:,.0f} /s)", rate / tool >= 0.5)

pn = python_bench("phonenumbers", "100000", *plan())
ours, theirs = pn["numbers"] / pn["sotoskop"], pn["numbers"] / pn["phonenumbers"]
row("Python lookup_many / phonenumbers (parse, carrier, geocoder), 100,000 numbers", ">= 50",
    f"{ours / theirs:.0f} ({ours:,.0f} / {theirs:,.0f} /s)", ours / theirs >= 50)

parts = out("parts")
shutil.rmtree(parts, ignore_errors=True)
os.makedirs(parts)
with open(texts(4000000), "rb") as f:
    lines = f.readlines()
for i in range(8):
    with open(os.path.join(parts, f"texts-{i:02}"), "wb") as f:
        f.writelines(lines[i * 500000:(i + 1) * 500000])
del lines
with open(out("python-dask.log"), "w") as log:
    dk = python_bench("dask", registry(17000),
                      *sorted(os.path.join(parts, p) for p in os.listdir(parts)), stderr=log)
shutil.rmtree(parts)
one, two = (dk["texts"] / dk[f"workers_{n}"]["seconds"] for n in (1, 2))
row("Dask, 2 worker processes / 1, 4,000,000 texts in 8 partitions", ">= 1.6",
    f"{two / one:.2f} ({two:,.0f} / {one:,.0f} /s; {two / 2:,.0f} /s a worker)", two / one >= 1.6)

ld = python_bench("load", *plan())
row(f"Python import and load of the generated whole plan ({ld['rows']:,} rows)", "< 0.3 s",
    f"{ld['seconds']:.3f} s", ld["seconds"] < 0.3)

# The interpreter lock: how much of a call a pure-Python thread beside it waits, and what a
# second thread gains, each beside hashlib's sha256, which lets the lock go as the module does:
# where the control is far from 0 and 2, the cores were not free and the figures say little.
th = python_threads(texts(1000000), registry(17000), *plan())
control = (f"control sha256: {th['blocked_sha256']:.0%} blocked, "
           f"{th['threads_sha256']:.2f}x on two threads")
row("Python lookup_frame, 1,000,000 texts: share of its time a Python thread beside it waits",
    "< 20 %", f"{th['blocked_lookup_frame']:.0%} ({control})", th["blocked_lookup_frame"] < 0.2)
row("Python lookup_many, 1,000,000 texts: share of its time a Python thread beside it waits",
    "-", f"{th['blocked_lookup_many']:.0%}", True)
row("Python lookup_frame, 1,000,000 texts, 2 threads / 1", ">= 1.6",
    f"{th['threads_lookup_frame']:.2f} ({control})", th["threads_lookup_frame"] >= 1.6)
ours, theirs = (th["numbers"] / th[f"{k}_seconds"] for k in ("frame", "phonenumbers"))
row("Python lookup_frame / phonenumbers (parse, carrier, geocoder), 100,000 numbers", ">= 50",
    f"{ours / theirs:.0f} ({ours:,.0f} / {theirs:,.0f} /s)", ours / theirs >= 50)
