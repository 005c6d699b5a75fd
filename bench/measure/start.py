"""The whole program to its first paint, in turn with an empty window, on the offscreen platform
and on an X server of its own; and memory once the start has settled."""

import os
import shutil
import subprocess
import time

from common import mb, program, ratio_row, row, time_runs

first_paint = [program("sotoskop_first_paint")]
empty = [program("minimal_window")]


def memory_row(what, doc):
    extra = (doc["peak_kb"] - doc["peak_kb_b"]) / 1024
    row(what, "<= 15 MB", f"{extra:.1f} MB ({mb(doc['peak_kb'])} / {mb(doc['peak_kb_b'])} MB)",
        extra <= 15)


def start_rows(label, runs, env):
    doc = time_runs(runs, *first_paint, vs=empty, env=env)
    ratio_row(f"Whole program to first paint / empty window ({label})", "<= 1.3", doc, 1.3, 0)
    memory_row(f"Peak memory above the empty window ({label})", doc)


start_rows("offscreen", 21, {"QT_QPA_PLATFORM": "offscreen"})
# The server lives through all the runs, as a desktop's does: one that resets when its last
# client leaves makes every start pay for the reset, and hides the program's own cost.
if shutil.which("Xvfb"):
    n = 90
    while os.path.exists(f"/tmp/.X11-unix/X{n}") or os.path.exists(f"/tmp/.X{n}-lock"):
        n += 1
    server = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", "1024x768x24", "-nolisten",
                               "tcp", "-noreset"], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    try:
        for _ in range(200):
            if os.path.exists(f"/tmp/.X11-unix/X{n}"):
                break
            time.sleep(0.05)
        start_rows("X server", 51, {"DISPLAY": f":{n}", "QT_QPA_PLATFORM": "xcb"})
    finally:
        server.terminate()
        server.wait()
# The directory and the sound stack load after the first paint; the empty window waits as long.
memory_row("Peak memory above the empty window, 1.5 s after start",
           time_runs(3, *first_paint, vs=empty,
                     env={"QT_QPA_PLATFORM": "offscreen", "FIRST_PAINT_SETTLE_MS": "1500"}))
