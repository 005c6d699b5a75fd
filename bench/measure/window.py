"""A keystroke in the real window, up to the repainted window (window_bench, offscreen)."""

from common import benchmark, row

s = benchmark("window_bench").seconds("BM_Keystroke")
row("Keystroke to repainted window (offscreen)", "<= 2 ms", f"{s * 1e3:.3f} ms", s <= 2e-3)
