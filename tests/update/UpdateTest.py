#!/usr/bin/env python3
"""sotoskop-lookup --update against an HTTPS server on the loopback that the test starts.

The server's certificate is signed by a certificate authority made for the run with openssl,
which the tool is told to trust with --ca-file: the certificate is checked as on the real site.
The registry files are generated here, small, in the regulator's format.

Usage: UpdateTest.py PROGRAM [--disk-full] [unittest options]
With --disk-full, only the disk-full case runs, on a small tmpfs; exit 77 where it cannot be
mounted.
"""

import csv
import http.client
import http.server
import json
import io
import os
import random
import re
import shutil
import signal
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import unittest

PROGRAM = ""
WAIT = 60.0
NAMES = ["ABC-3xx.csv", "ABC-4xx.csv", "ABC-8xx.csv", "DEF-9xx.csv"]
HEADER = "АВС/ DEF;От;До;Емкость;Оператор;Регион;Территория ГАР;ИНН\n"
UPDATED, FAILED, NOTHING_NEW = 0, 1, 3


def read(path):
    with open(path, "rb") as f:
        return f.read()


def registry(rows):
    """A registry file's bytes from (code, from, to, operator, region) rows."""
    lines = [HEADER]
    for code, start, end, operator, region in rows:
        lines.append(f"{code};{start:07d};{end:07d};{end - start + 1};{operator};{region};;"
                     f"7700000000\n")
    return "".join(lines).encode()


def mobile_rows(count, operator="ПАО \"МегаФон\""):
    return [(900 + i // 1000, (i % 1000) * 10000, (i % 1000) * 10000 + 9999, operator,
             "г. Москва") for i in range(count)]


def first_set():
    return {
        "ABC-3xx.csv": registry([(301, 0, 99999, "ПАО \"Ростелеком\"", "Республика Бурятия")]),
        "ABC-4xx.csv": registry([(495, 1230000, 1239999, "ПАО \"МГТС\"", "г. Москва")]),
        "ABC-8xx.csv": registry([(800, 5553535, 5553535, "ПАО \"Ростелеком\"",
                                  "Российская Федерация")]),
        "DEF-9xx.csv": registry(mobile_rows(3000)),
    }


def second_set():
    """The first with three blocks changed: one given to another operator, one gone, one new."""
    rows = mobile_rows(3000)
    rows[5] = rows[5][:3] + ("ООО \"Т2 Мобайл\"",) + rows[5][4:]
    del rows[7]
    rows.append((999, 9990000, 9999999, "ПАО \"Вымпел-Коммуникации\"", "Республика Татарстан"))
    files = first_set()
    files["DEF-9xx.csv"] = registry(rows)
    return files


SECOND_SET_CHANGES = [
    ["code", "from", "to", "old_operator", "new_operator", "region"],
    ["900", "0050000", "0059999", "ПАО \"МегаФон\"", "ООО \"Т2 Мобайл\"", "г. Москва"],
    ["999", "9990000", "9999999", "", "ПАО \"Вымпел-Коммуникации\"", "Республика Татарстан"],
    ["900", "0070000", "0079999", "ПАО \"МегаФон\"", "", "г. Москва"],
]


class Site:
    """What the server serves: each path's behaviour, and the requests it saw."""

    def __init__(self):
        self.lock = threading.Lock()
        self.files = {}  # name -> bytes, served with an ETag of their version
        self.special = {}  # name -> (kind, argument): a failure to serve instead
        self.requests = []  # (path, headers)
        self.sent_bodies = 0
        self.rate = None  # bytes a second, for slow transfers
        self.version = 0

    def publish(self, files):
        with self.lock:
            self.version += 1
            self.files = {name: (body, f'"v{self.version}-{name}"') for name, body in
                          files.items()}
            self.special = {}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    site = None

    def log_message(self, *args):
        pass

    def do_GET(self):
        site = self.site
        name = self.path.rsplit("/", 1)[-1]
        with site.lock:
            site.requests.append((self.path, dict(self.headers)))
            special = site.special.get(name)
            body, etag = site.files.get(name, (None, None))
            rate = site.rate
        if self.path.startswith("/hop/"):
            hops = int(self.path.split("/")[2])
            target = f"/hop/{hops - 1}/{name}" if hops > 1 else f"/{name}"
            return self.redirect(f"https://127.0.0.1:{self.server.server_port}{target}")
        if special:
            kind, argument = special
            if kind == "status":
                return self.reply(argument, b"<html><body>error</body></html>", "text/html")
            if kind == "html":
                return self.reply(200, argument, "text/html")
            if kind == "redirect":
                return self.redirect(argument)
            if kind == "cut":
                self.send_response(200)
                self.send_header("Content-Length", str(len(argument)))
                self.end_headers()
                self.wfile.write(argument[:len(argument) // 2])
                self.wfile.flush()
                self.close_connection = True
                return
            if kind == "stall":
                self.send_response(200)
                self.send_header("Content-Length", str(len(argument)))
                self.end_headers()
                self.wfile.write(argument[:100])
                self.wfile.flush()
                time.sleep(argument and 30)
                return
            body, etag = argument, '"special"'
        if body is None:
            return self.reply(404, b"not found", "text/plain")
        if self.headers.get("If-None-Match") == etag:
            self.send_response(304)
            self.send_header("ETag", etag)
            self.end_headers()
            return
        self.send_response(200)
        self.send_header("Content-Type", "text/csv")
        self.send_header("ETag", etag)
        self.send_header("Last-Modified", "Fri, 18 Dec 2026 10:00:00 GMT")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if rate:
            for i in range(0, len(body), 4096):
                self.wfile.write(body[i:i + 4096])
                self.wfile.flush()
                time.sleep(4096 / rate)
        else:
            self.wfile.write(body)
        with site.lock:
            site.sent_bodies += 1

    def reply(self, status, body, content_type):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def redirect(self, location):
        self.send_response(302)
        self.send_header("Location", location)
        self.send_header("Content-Length", "0")
        self.end_headers()


class HttpsServer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # a client killed mid-transfer is what some tests do


def make_certificates(folder):
    """A certificate authority and the loopback's certificate signed by it."""
    def run(*args):
        subprocess.run(["openssl", *args], cwd=folder, check=True, capture_output=True)
    run("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem",
        "-days", "2", "-subj", "/CN=Sotoskop test CA",
        "-addext", "basicConstraints=critical,CA:TRUE",
        "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    run("req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr",
        "-subj", "/CN=127.0.0.1")
    with open(os.path.join(folder, "server.ext"), "w") as ext:
        ext.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                  "extendedKeyUsage=serverAuth\n")
    run("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
        "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "server.ext")
    return os.path.join(folder, "ca.pem")


class Fixture:
    """One server for the whole run."""
    folder = None
    ca = None
    server = None
    site = None

    @classmethod
    def start(cls):
        cls.folder = tempfile.mkdtemp(prefix="sotoskop-update-")
        cls.ca = make_certificates(cls.folder)
        cls.site = Site()
        handler = type("BoundHandler", (Handler,), {"site": cls.site})
        cls.server = HttpsServer(("127.0.0.1", 0), handler)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(os.path.join(cls.folder, "server.pem"),
                                os.path.join(cls.folder, "server.key"))
        cls.server.socket = context.wrap_socket(cls.server.socket, server_side=True)
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()
        cls.base = f"https://127.0.0.1:{cls.server.server_port}/"

    @classmethod
    def stop(cls):
        cls.server.shutdown()
        shutil.rmtree(cls.folder, ignore_errors=True)


def setUpModule():
    Fixture.start()


def tearDownModule():
    Fixture.stop()


class UpdateCase(unittest.TestCase):
    def setUp(self):
        self.site = Fixture.site
        self.site.publish(first_set())
        with self.site.lock:
            self.site.requests.clear()
            self.site.sent_bodies = 0
            self.site.rate = None
        self.dir = tempfile.mkdtemp(prefix="sets-", dir=Fixture.folder)

    def update(self, *options, base=None, ca=True, timeout=WAIT, dir=None):
        command = [PROGRAM, "--update", dir or self.dir, "--from", base or Fixture.base]
        if ca:
            command += ["--ca-file", Fixture.ca]
        return subprocess.run(command + list(options), capture_output=True, text=True,
                              timeout=timeout)

    def current(self):
        """The files of the set in use, by name."""
        target = os.path.realpath(os.path.join(self.dir, "current"))
        return target, {name: read(os.path.join(target, name)) for name in NAMES}

    def entries(self):
        return sorted(os.listdir(self.dir))


class TestUpdate(UpdateCase):
    def test_first_download_unchanged_and_changed(self):
        first = self.update()
        self.assertEqual(first.returncode, UPDATED, first.stderr)
        first_folder, files = self.current()
        self.assertEqual(files, first_set())
        self.assertIn("DEF-9xx.csv: 3000 rows, new", first.stderr)
        # Not a terminal: one plain line a file, no bar.
        self.assertRegex(first.stderr, r"(?m)^DEF-9xx.csv: fetched 0\.\d MB in \d+\.\d s$")
        self.assertNotIn("\r", first.stderr)
        self.assertFalse(os.path.lexists(os.path.join(self.dir, "previous")))
        agent = self.site.requests[0][1].get("User-Agent", "")
        self.assertRegex(agent, r"^sotoskop-lookup/\d+\.\d+")

        # Unchanged: every request conditional, no body sent, nothing moved.
        with self.site.lock:
            self.site.requests.clear()
            self.site.sent_bodies = 0
        changes = os.path.join(self.dir, "..", "unchanged.csv")
        same = self.update("--changes", changes)
        self.assertEqual(same.returncode, NOTHING_NEW, same.stderr)
        self.assertEqual(self.site.sent_bodies, 0)
        self.assertEqual(len(self.site.requests), 4)
        for _, headers in self.site.requests:
            self.assertIn("If-None-Match", headers)
            self.assertIn("If-Modified-Since", headers)
        self.assertEqual(self.current()[0], first_folder)
        self.assertEqual(read(changes), b"code,from,to,old_operator,new_operator,region\n")

        # Changed: a new set, the old one kept as previous, the changes exact.
        self.site.publish(second_set())
        changes = os.path.join(self.dir, "..", "changes.csv")
        second = self.update("--changes", changes)
        self.assertEqual(second.returncode, UPDATED, second.stderr)
        second_folder, files = self.current()
        self.assertNotEqual(second_folder, first_folder)
        self.assertEqual(files, second_set())
        self.assertEqual(os.path.realpath(os.path.join(self.dir, "previous")), first_folder)
        self.assertIn("DEF-9xx.csv: 3000 rows, before 3000: 1 blocks added, 1 removed, "
                      "1 changed operator", second.stderr)
        self.assertIn("ABC-4xx.csv: not changed", second.stderr)
        with open(changes, newline="", encoding="utf-8") as f:
            self.assertEqual(list(csv.reader(f)), SECOND_SET_CHANGES)
        # A third set: the first one goes, two stay.
        self.site.publish(first_set())
        self.assertEqual(self.update().returncode, UPDATED)
        sets = [e for e in self.entries() if e.startswith("set-")]
        self.assertEqual(len(sets), 2, self.entries())
        self.assertEqual(os.path.realpath(os.path.join(self.dir, "previous")), second_folder)

    def test_same_bytes_without_validators_is_nothing_new(self):
        self.assertEqual(self.update().returncode, UPDATED)
        # A server that forgets its validators sends the same bytes again.
        for name, body in first_set().items():
            self.site.special[name] = ("file", body)
        result = self.update()
        self.assertEqual(result.returncode, NOTHING_NEW, result.stderr)

    def test_failures_leave_the_set_in_use(self):
        one_row = registry(mobile_rows(1))
        cases = [
            # (name, what the server does for DEF-9xx.csv, options, message expected)
            ("404", ("status", 404), [], r"DEF-9xx.csv: the server answered HTTP 404"),
            ("500", ("status", 500), [], r"DEF-9xx.csv: the server answered HTTP 500"),
            ("cut", ("cut", registry(mobile_rows(4000))), [],
             r"DEF-9xx.csv: the body ended before its end"),
            ("html", ("html", b"<!DOCTYPE html><html><body>captcha</body></html>\n" * 20), [],
             r"DEF-9xx.csv: refused, not a registry file"),
            ("one row", ("file", one_row), [],
             r"DEF-9xx.csv: refused: 1 rows where the set in use has 3000, under half"),
            ("stall", ("stall", registry(mobile_rows(4000))), ["--timeout", "2"],
             r"DEF-9xx.csv: the server sent nothing for 2 seconds"),
            ("http redirect", ("redirect", "http://127.0.0.1:9/DEF-9xx.csv"), [],
             r"DEF-9xx.csv: refused to go on over anything but HTTPS"),
        ]
        self.assertEqual(self.update().returncode, UPDATED)
        before = self.current()
        for name, special, options, message in cases:
            with self.subTest(name):
                self.site.publish(second_set())
                self.site.special["DEF-9xx.csv"] = special
                result = self.update(*options)
                self.assertEqual(result.returncode, FAILED, result.stderr)
                self.assertRegex(result.stderr, message)
                self.assertIn("not updated; the set in use is as it was", result.stderr)
                self.assertEqual(self.current(), before)
                self.assertEqual([e for e in self.entries() if e.startswith(".new-")], [])
        # --force takes the small file all the same.
        self.site.special["DEF-9xx.csv"] = ("file", one_row)
        self.assertEqual(self.update("--force").returncode, UPDATED)
        self.assertEqual(self.current()[1]["DEF-9xx.csv"], one_row)

    def test_certificates_and_redirects(self):
        # The system's authorities do not know the test's: the certificate is checked.
        untrusted = self.update(ca=False)
        self.assertEqual(untrusted.returncode, FAILED)
        self.assertRegex(untrusted.stderr, r"ABC-3xx.csv: .*(certificate|SSL)")
        self.assertFalse(os.path.lexists(os.path.join(self.dir, "current")))
        # Five redirects are followed, a sixth is not.
        self.assertEqual(self.update(base=Fixture.base + "hop/5/").returncode, UPDATED)
        too_many = self.update(base=Fixture.base + "hop/6/")
        self.assertEqual(too_many.returncode, FAILED)
        self.assertIn("ABC-3xx.csv: more than 5 redirects", too_many.stderr)
        plain = subprocess.run([PROGRAM, "--update", self.dir, "--from", "http://127.0.0.1/"],
                               capture_output=True, text=True)
        self.assertEqual(plain.returncode, 2)
        self.assertIn("--from takes an https:// address", plain.stderr)

    def test_a_bar_on_a_terminal(self):
        import pty
        leader, follower = pty.openpty()
        try:
            done = subprocess.run([PROGRAM, "--update", self.dir, "--from", Fixture.base,
                                   "--ca-file", Fixture.ca], stderr=follower, timeout=WAIT)
            os.close(follower)
            follower = None
            shown = b""
            while True:
                try:
                    chunk = os.read(leader, 65536)
                except OSError:
                    break
                if not chunk:
                    break
                shown += chunk
        finally:
            if follower is not None:
                os.close(follower)
            os.close(leader)
        self.assertEqual(done.returncode, UPDATED)
        self.assertRegex(shown.decode(), r"\rDEF-9xx.csv \[#+\] 0\.\d MB of 0\.\d MB, ")

    def test_a_second_update_waits_for_none(self):
        self.site.rate = 100_000
        first = subprocess.Popen([PROGRAM, "--update", self.dir, "--from", Fixture.base,
                                  "--ca-file", Fixture.ca], stderr=subprocess.PIPE, text=True)
        try:
            deadline = time.monotonic() + WAIT
            while not self.site.requests and time.monotonic() < deadline:
                time.sleep(0.05)
            second = self.update()
            self.assertEqual(second.returncode, FAILED)
            self.assertIn("another update is running", second.stderr)
        finally:
            self.site.rate = None
            first.wait(WAIT)
            first.stderr.close()
        self.assertEqual(first.returncode, UPDATED)

    def test_killed_at_any_moment_leaves_a_whole_set(self):
        self.assertEqual(self.update().returncode, UPDATED)
        sets = [first_set(), second_set()]
        command = [PROGRAM, "--update", self.dir, "--from", Fixture.base, "--ca-file", Fixture.ca]
        self.site.rate = 2_000_000
        # How long a whole update takes here: the kills fall anywhere in it, swap included.
        self.site.publish(sets[1])
        start = time.monotonic()
        self.assertEqual(subprocess.run(command, capture_output=True).returncode, UPDATED)
        span = time.monotonic() - start
        rng = random.Random(33)
        for round in range(30):
            self.site.publish(sets[round % 2])
            process = subprocess.Popen(command, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
            time.sleep(rng.uniform(0, span))
            process.send_signal(signal.SIGKILL)
            process.wait()
            _, files = self.current()
            self.assertIn(files, sets, f"round {round}")
        self.site.rate = None
        result = self.update()
        self.assertIn(result.returncode, (UPDATED, NOTHING_NEW), result.stderr)
        leftovers = [e for e in self.entries()
                     if e not in ("current", "previous", ".lock") and not e.startswith("set-")]
        self.assertEqual(leftovers, [])
        self.assertLessEqual(len([e for e in self.entries() if e.startswith("set-")]), 2)

    def test_lookup_from_the_current_set(self):
        self.assertEqual(self.update().returncode, UPDATED)
        answer = subprocess.run([PROGRAM, "--registry-dir", self.dir, "+7 495 123-45-67"],
                                capture_output=True, text=True)
        self.assertEqual(answer.returncode, 0, answer.stderr)
        self.assertTrue(answer.stdout.startswith("Found\t4951234567\tПАО \"МГТС\""),
                        answer.stdout)
        empty = tempfile.mkdtemp(dir=Fixture.folder)
        none = subprocess.run([PROGRAM, "--registry-dir", empty, "9161234567"],
                              capture_output=True, text=True)
        self.assertEqual(none.returncode, 2)
        self.assertIn("no set of registry files yet", none.stderr)


class TestServiceFollows(UpdateCase):
    def test_sets_swap_under_load(self):
        if not shutil.which("wrk"):
            raise unittest.SkipTest("wrk is not installed")
        self.assertEqual(self.update().returncode, UPDATED)
        service = subprocess.Popen([PROGRAM, "--serve", "127.0.0.1:0", "--registry-dir", self.dir],
                                   stderr=subprocess.PIPE, text=True)
        try:
            port = None
            deadline = time.monotonic() + WAIT
            while port is None and time.monotonic() < deadline:
                line = service.stderr.readline()
                found = re.search(r"listening on 127\.0\.0\.1:(\d+),", line)
                port = found and int(found.group(1))
            self.assertIsNotNone(port, "the service did not start")
            threading.Thread(target=lambda: [None for _ in service.stderr], daemon=True).start()

            def health():
                connection = http.client.HTTPConnection("127.0.0.1", port, timeout=WAIT)
                try:
                    connection.request("GET", "/health")
                    return json.loads(connection.getresponse().read())
                finally:
                    connection.close()

            load = subprocess.Popen(
                ["wrk", "-t1", "-c8", "-d20s", "--timeout", "20s",
                 f"http://127.0.0.1:{port}/lookup?number=%2B7+495+123-45-67"],
                stdout=subprocess.PIPE, text=True)
            sets = [second_set(), first_set()]
            for round in range(6):
                self.site.publish(sets[round % 2])
                result = self.update()
                self.assertEqual(result.returncode, UPDATED, result.stderr)
                folder, _ = self.current()
                deadline = time.monotonic() + WAIT
                while time.monotonic() < deadline:
                    paths = [f["path"] for f in health()["files"]]
                    if all(p.startswith(folder + "/") for p in paths):
                        break
                    time.sleep(0.05)
                self.assertEqual(sorted(os.path.basename(p) for p in paths), NAMES, round)
                self.assertTrue(all(p.startswith(folder + "/") for p in paths),
                                f"round {round}: /health names {paths}, not {folder}")
            report, _ = load.communicate(timeout=WAIT * 2)
            self.assertRegex(report, r"\d+ requests in")
            self.assertNotIn("Non-2xx", report, report)
            self.assertNotIn("Socket errors", report, report)
        finally:
            service.send_signal(signal.SIGTERM)
            service.wait(WAIT)
            service.stderr.close()


class TestDiskFull(UpdateCase):
    def test_disk_full_mid_write(self):
        mount = tempfile.mkdtemp(dir=Fixture.folder)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", mount],
                                 capture_output=True)
        if mounted.returncode != 0:
            raise unittest.SkipTest("cannot mount a tmpfs here")
        try:
            self.dir = os.path.join(mount, "sets")
            self.site.publish({**first_set(), "DEF-9xx.csv": registry(mobile_rows(4000))})
            # About 300 KB: the first set fits, a second beside it does not.
            first = self.update()
            self.assertEqual(first.returncode, UPDATED, first.stderr)
            before = self.current()
            self.site.publish({**second_set(), "DEF-9xx.csv": registry(mobile_rows(12000))})
            result = self.update()
            self.assertEqual(result.returncode, FAILED, result.stderr)
            self.assertIn("DEF-9xx.csv: writing: No space left on device", result.stderr)
            self.assertEqual(self.current(), before)
            self.assertEqual([e for e in self.entries() if e.startswith(".new-")], [])
        finally:
            subprocess.run(["umount", mount])


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    disk_full = "--disk-full" in sys.argv
    if disk_full:
        sys.argv.remove("--disk-full")
        sys.argv.append("TestDiskFull")
    else:
        sys.argv += ["TestUpdate", "TestServiceFollows"]
    result = unittest.main(exit=False, verbosity=2).result
    if not result.wasSuccessful():
        sys.exit(1)
    sys.exit(77 if disk_full and result.skipped else 0)
