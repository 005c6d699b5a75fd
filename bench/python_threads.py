"""How much of a call the interpreter lock is held, and what a second thread gains, printed as
one line of JSON for bench/measure/python.py.

    python_threads.py TEXTS REGISTRY FILE...   the texts answered from the registry; the
                                               numbers for phonenumbers drawn from the files

Blocked share: a pure-Python thread counts beside the call; the share of its count that it
loses, against counting alone, is the share of the call's time that the lock was held.
Two threads over one: the texts answered by one thread, then in two halves by two; hashlib's
sha256 over large buffers, which lets go of the lock too, is the control that shows whether
two cores were free. Run with Debian's python3 and the module on PYTHONPATH.
"""

import hashlib
import json
import statistics
import sys
import threading
import time
import warnings

import sotoskop
from python_bench import median_seconds, phonenumbers_race, read_lines

RUNS = 5


def counted(seconds=None, stop=None):
    """How many times a pure-Python loop went round, and in how long: for `seconds`, or until
    `stop` is set."""
    count, start = 0, time.perf_counter()
    while not (stop.is_set() if stop else time.perf_counter() - start >= seconds):
        for _ in range(200):
            count += 1
    return count, time.perf_counter() - start


def blocked_share(call):
    """The share of the call's time that a counting thread beside it could not run."""
    alone = [counted(seconds=0.3) for _ in range(3)]
    rate = statistics.median(c / s for c, s in alone)
    shares = []
    for _ in range(RUNS):
        stop, result = threading.Event(), {}
        counter = threading.Thread(target=lambda: result.update(n=counted(stop=stop)))
        counter.start()
        time.sleep(0.05)  # the counter is running before the call starts
        start = time.perf_counter()
        call()
        seconds = time.perf_counter() - start
        stop.set()
        counter.join()
        count, counting = result["n"]
        # What it counted while the call ran, against what it counts alone in that time; the
        # lead-in before the call is taken off at the rate counted alone.
        during = count - rate * (counting - seconds)
        shares.append(max(0.0, 1.0 - during / (rate * seconds)))
    return statistics.median(shares)


def on_threads(parts, work):
    """Seconds for `work` over each part, a thread a part."""
    threads = [threading.Thread(target=work, args=(p,)) for p in parts]
    start = time.perf_counter()
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    return time.perf_counter() - start


def scaling(texts, work):
    """Two threads over one on the same texts: the rate of two, over the rate of one; in turn,
    so that both see the machine's slow and fast minutes alike."""
    half = len(texts) // 2
    one, two = [], []
    for _ in range(RUNS):
        one.append(on_threads([texts], work))
        two.append(on_threads([texts[:half], texts[half:]], work))
    return statistics.median(one) / statistics.median(two)


def sha256_all(buffers):
    for b in buffers:
        hashlib.sha256(b).digest()


def frame_against_phonenumbers(count, paths):
    """lookup_frame and phonenumbers (parse, carrier, geocoder) on the same numbers of the
    files' blocks, written as people write them; in turn."""
    _, _, ours, theirs = phonenumbers_race(
        count, paths, 31, "8", lambda numbers, registry: sotoskop.lookup_frame(numbers, registry))
    return {"numbers": count, "frame_seconds": ours, "phonenumbers_seconds": theirs}


def main(texts_path, registry_path, *plan):
    texts = read_lines(texts_path)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", sotoskop.RegistryWarning)
        registry = sotoskop.Registry(registry_path)
    # The control: the same work a thread each, with the lock let go as the module lets it go.
    buffers = [bytes(1 << 20)] * 256
    figures = {
        "texts": len(texts),
        "blocked_lookup_frame": blocked_share(lambda: sotoskop.lookup_frame(texts, registry)),
        "blocked_lookup_many": blocked_share(lambda: registry.lookup_many(texts)),
        "blocked_sha256": blocked_share(lambda: sha256_all(buffers)),
        "threads_lookup_frame": scaling(texts, lambda t: sotoskop.lookup_frame(t, registry)),
        "threads_lookup_many": scaling(texts, registry.lookup_many),
        "threads_sha256": scaling(buffers, sha256_all),
    }
    figures.update(frame_against_phonenumbers(100000, list(plan)))
    print(json.dumps(figures))


if __name__ == "__main__":
    main(*sys.argv[1:])
