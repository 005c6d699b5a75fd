"""The directory: its start-up load, lookups and the pattern helpers (directory_bench), and a
keystroke in the real window (window_bench)."""

from common import benchmark, row

d = benchmark("directory_bench")
s = d.seconds("BM_StartupLoad")
row("Start-up load (unpack, LoadRanges, LoadLinks)", "<= 5 ms", f"{s * 1e3:.2f} ms", s <= 5e-3)
for case, label in [("last_range_row", "number in the last range row"),
                    ("in_no_range", "number in no range"),
                    ("no_number", "text with no number"),
                    ("credit_word", "credit word")]:
    s = d.seconds(f"BM_LookupNumber/{case}")
    row(f"LookupNumber, {label}", "<= 25 us", f"{s * 1e6:.2f} us", s <= 25e-6)
allocs = max(d[n]["allocs"] for n in ("BM_RegexTest", "BM_RegexExtract", "BM_RegexReplace"))
row("Pattern helpers, allocations per call (steady state)", "0", f"{allocs:g}", allocs == 0)
