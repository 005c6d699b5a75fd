#!/usr/bin/env python3
"""sotoskop-lookup --serve, end to end over real sockets.

Every test starts servers of its own on free ports of the loopback and holds their answers to
the bytes the batch tool prints for the same texts. Requests are written by hand, so that
malformed, pipelined, half-sent and slow ones can be made as easily as good ones.

Usage: ServiceTest.py PROGRAM [unittest options]
"""

import asyncio
import calendar
import io
import json
import os
import random
import re
import resource
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
REGISTRY_FIXTURES = os.path.join(HERE, "..", "registry", "fixtures")
REGISTRY_2026 = os.path.join(REGISTRY_FIXTURES, "def-9xx-2026.csv")
REGISTRY_2012 = os.path.join(REGISTRY_FIXTURES, "def-9xx-2012.csv")
EMPTY_FILE = os.path.join(REGISTRY_FIXTURES, "empty.csv")
PICTURE = os.path.join(REGISTRY_FIXTURES, "picture.png")

PROGRAM = ""  # the tool under test, from the command line

# Generous everywhere: the sanitizer build is several times slower and the machine is shared.
WAIT = 60.0
# How soon, with --timeout 1, a connection the service should drop must be gone.
CLOSE_WITHIN = 10.0

LISTENING = re.compile(r"listening on (\S+):(\d+),")
OUTCOME = (r"sotoskop-lookup: (reloaded, \d+ rows|"
           r"reload (?:failed|refused: [^\n]*); still answering from the previous \d+ rows)\n")
# A file is read once it has been left alone this long.
QUIET = 2.0

BUILT_IN = []
REGISTRY = ["--registry", REGISTRY_2026, "--registry", REGISTRY_2012]
MODES = {"built-in": BUILT_IN, "registry": REGISTRY}

CONTENT_TYPES = {
    "jsonl": "application/x-ndjson",
    "csv": "text/csv; charset=utf-8; header=present",
    "tsv": "text/tab-separated-values; charset=utf-8",
}

REGISTRY_HEADER = "АВС/ DEF;От;До;Емкость;Оператор;Регион;Территория ГАР;ИНН\n"


class NoResponse(Exception):
    """The service closed the connection before a status line."""


class Response:
    def __init__(self, status, headers):
        self.status = status
        self.headers = headers  # (lower-case name, value) pairs, in order
        self.body = b""
        self.complete = True  # False when the connection ended inside the body

    def header(self, name):
        values = [v for n, v in self.headers if n == name]
        return values[-1] if values else None

    def __repr__(self):
        return (f"<{self.status} {self.headers} {self.body[:400]!r}"
                f"{'' if self.complete else ' (incomplete)'}>")


def read_chunked(reader):
    body = bytearray()
    try:
        while True:
            size_line = reader.readline(1024)
            if not size_line.endswith(b"\n"):
                return bytes(body), False
            size = int(size_line.split(b";")[0].strip(), 16)
            if size == 0:
                while (line := reader.readline(65536)) not in (b"\r\n", b"\n"):
                    if not line:
                        return bytes(body), False
                return bytes(body), True
            chunk = reader.read(size + 2)
            body += chunk[:size]
            if len(chunk) < size + 2:
                return bytes(body), False
    except ConnectionResetError:
        return bytes(body), False


def read_response(reader, head=False):
    try:
        line = reader.readline(65536)
    except ConnectionResetError:
        line = b""
    if not line:
        raise NoResponse()
    version, status, *_ = line.decode("latin-1").rstrip("\r\n").split(" ", 2)
    if not version.startswith("HTTP/1."):
        raise AssertionError(f"not a status line: {line!r}")
    headers = []
    while (line := reader.readline(65536)) not in (b"\r\n", b"\n"):
        if not line:
            raise AssertionError("the connection ended inside the response header")
        name, _, value = line.decode("latin-1").partition(":")
        headers.append((name.strip().lower(), value.strip()))
    response = Response(int(status), headers)
    if head or response.status < 200 or response.status in (204, 304):
        return response
    if "chunked" in (response.header("transfer-encoding") or "").lower():
        response.body, response.complete = read_chunked(reader)
    elif (length := response.header("content-length")) is not None:
        try:
            response.body = reader.read(int(length))
        except ConnectionResetError:
            pass
        response.complete = len(response.body) == int(length)
    else:
        response.body = reader.read()
    return response


def request_bytes(method, target, headers=None, body=None, version="HTTP/1.1"):
    headers = dict(headers or {})
    if body is not None and not {"content-length", "transfer-encoding"} & {
            name.lower() for name in headers}:
        headers["Content-Length"] = len(body)
    lines = [f"{method} {target} {version}", "Host: localhost"]
    lines += [f"{name}: {value}" for name, value in headers.items()]
    return ("\r\n".join(lines) + "\r\n\r\n").encode() + (body or b"")


def chunked(*parts):
    return b"".join(b"%x\r\n%s\r\n" % (len(p), p) for p in parts if p) + b"0\r\n\r\n"


def get(target):
    return request_bytes("GET", target)


def post(body, headers=None):
    return request_bytes("POST", "/lookup", headers, body)


class Connection:
    """A client connection: requests go out as raw bytes, responses are read back in order."""

    def __init__(self, host, port, timeout=WAIT):
        self.sock = socket.create_connection((host, port), timeout=timeout)
        self.reader = self.sock.makefile("rb")

    def send(self, data):
        self.sock.sendall(data)

    def request(self, method, target, headers=None, body=None):
        data = request_bytes(method, target, headers, body)
        if len(data) <= 65536:
            self.send(data)
            return self.response(head=method == "HEAD")
        # Answers flow while the body goes out: a client that wrote it all before reading
        # would stall against the service once the socket buffers are full.
        sender = threading.Thread(target=self.send_quietly, args=(data,), daemon=True)
        sender.start()
        try:
            return self.response(head=method == "HEAD")
        finally:
            sender.join(WAIT)

    def send_quietly(self, data):
        """Sends what the service takes; one that cuts the connection shows in its response."""
        try:
            self.sock.sendall(data)
        except OSError:
            pass

    def response(self, head=False):
        return read_response(self.reader, head)

    def rest(self, within=CLOSE_WITHIN):
        """What the service still sends before it closes; fails if it keeps the connection."""
        deadline = time.monotonic() + within
        data = b""
        try:
            while (left := deadline - time.monotonic()) > 0:
                self.sock.settimeout(left)
                chunk = self.reader.read1(65536)
                if not chunk:
                    return data
                data += chunk
        except ConnectionResetError:
            return data
        except TimeoutError:
            pass
        raise AssertionError(f"still open after {within} s; got {data[:400]!r}")

    def close(self):
        self.reader.close()
        self.sock.close()


class Server:
    """One service process; its standard error is collected as it comes."""

    def __init__(self, args, address="127.0.0.1:0", env=None):
        self.args = ["--serve", address, *args]
        self._err = bytearray()
        self._ended = False
        self._changed = threading.Condition()
        self.process = subprocess.Popen([PROGRAM, *self.args], stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                        env=env)
        self._collector = threading.Thread(target=self._collect, daemon=True)
        self._collector.start()
        self.host = self.port = None
        self.expected_status = 0

    def _collect(self):
        while chunk := os.read(self.process.stderr.fileno(), 65536):
            with self._changed:
                self._err += chunk
                self._changed.notify_all()
        with self._changed:
            self._ended = True
            self._changed.notify_all()

    def stderr(self):
        with self._changed:
            return self._err.decode("utf-8", "replace")

    def wait_stderr(self, pattern, count=1, within=WAIT):
        """The matches of `pattern` on standard error, once there are `count` of them."""
        regex = re.compile(pattern)
        deadline = time.monotonic() + within
        with self._changed:
            while True:
                found = list(regex.finditer(self._err.decode("utf-8", "replace")))
                if len(found) >= count:
                    return found
                left = deadline - time.monotonic()
                if left <= 0 or self._ended:
                    raise AssertionError(f"not {count} times {pattern!r} on standard error")
                self._changed.wait(left)

    def wait_listening(self):
        found = self.wait_stderr(LISTENING.pattern + r".*\n")[0]
        self.host, self.port = found.group(1), int(found.group(2))

    def connect(self, timeout=WAIT):
        return Connection(self.host.strip("[]"), self.port, timeout)

    def fetch(self, method, target, headers=None, body=None):
        conn = self.connect()
        try:
            return conn.request(method, target, headers, body)
        finally:
            conn.close()

    def signal(self, number):
        self.process.send_signal(number)

    def wait_exit(self, within=WAIT):
        return self.process.wait(within)

    def kill(self):
        """Ends the process; fails if it had ended by itself other than with status 0."""
        ended = self.process.poll()
        if ended is None:
            self.process.kill()
            self.process.wait()
        self._collector.join(10)
        self.process.stderr.close()
        if ended not in (None, self.expected_status):
            raise AssertionError(f"the service ended with status {ended}:\n{self.stderr()}")


def run_tool(args, stdin=b""):
    done = subprocess.run([PROGRAM, *args], input=stdin, capture_output=True, timeout=WAIT * 2)
    return done.returncode, done.stdout, done.stderr.decode()


def batch(args, stdin=b""):
    """What the batch tool writes on standard output for these arguments and input."""
    status, out, err = run_tool(args, stdin)
    if status != 0:
        raise AssertionError(f"the batch tool failed ({status}): {err}")
    return out


def jsonl_answers(mode, texts):
    """The batch tool's line for each text, newline included."""
    out = batch([*mode, "--format", "jsonl", "--", *texts])
    lines = [line + b"\n" for line in out.split(b"\n")[:-1]]
    assert len(lines) == len(texts), out
    return lines


def utc_seconds(stamp):
    return calendar.timegm(time.strptime(stamp, "%Y-%m-%dT%H:%M:%SZ"))


def install(source, path, stamp=None):
    """Puts a copy of `source` at `path` in one step, as a deployment would; None removes it."""
    if source is None:
        os.remove(path)
        return
    shutil.copy(source, path + ".new")
    # Put in place long after it was written, unless a test writes it as the service reads.
    os.utime(path + ".new", (utc_seconds(stamp) if stamp else time.time() - 60,) * 2)
    os.replace(path + ".new", path)


def write(path, text):
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    os.utime(path, (time.time() - 60,) * 2)
    return path


class ServiceTest(unittest.TestCase):
    def setUp(self):
        self.servers = []
        self.tmp = tempfile.mkdtemp(prefix="sotoskop-service-")
        self.addCleanup(shutil.rmtree, self.tmp, True)

    def serve(self, *args, address="127.0.0.1:0", env=None):
        server = Server(list(args), address, env)
        self.servers.append(server)
        self.addCleanup(server.kill)
        server.wait_listening()
        return server

    def connect(self, server):
        conn = server.connect()
        self.addCleanup(conn.close)
        return conn

    def assertError(self, response, status):
        self.assertEqual(response.status, status, response)
        self.assertEqual(response.header("content-type"), "application/json", response)
        self.assertIsNotNone(response.header("date"), response)
        self.assertIsNone(response.header("access-control-allow-origin"), response)
        body = json.loads(response.body)
        self.assertEqual(list(body), ["error"], response)
        self.assertTrue(isinstance(body["error"], str) and body["error"], response)

    # --- Answers ---

    # The query as sent, and the text the batch tool is given for it.
    GET_CASES = [
        ("number=9160000000", "9160000000"),
        ("number=9160500000", "9160500000"),
        ("number=9771235500", "9771235500"),
        ("number=9001234567", "9001234567"),
        ("number=abc", "abc"),
        ("number=", ""),
        ("number=%D0%B0%D0%B2%D1%82%D0%BE%D1%80", "автор"),
        ("number=%d0%b0%d0%b2%d1%82%d0%be%d1%80", "автор"),
        ("number=" + urllib.parse.quote("Москва: 8 (916) 050-00-00", safe=""),
         "Москва: 8 (916) 050-00-00"),
        ("number=%2B7+%28916%29+050-00-00", "+7 (916) 050-00-00"),
        ("number=916%20050%2000%2000", "916 050 00 00"),
        ("lang=ru&number=9771245000&x", "9771245000"),
        ("number=a%26number%3D9160000000", "a&number=9160000000"),
    ]

    def test_get_answers_as_the_batch_tool_does(self):
        for mode, args in MODES.items():
            server = self.serve(*args)
            expected = jsonl_answers(args, [text for _, text in self.GET_CASES])
            conn = self.connect(server)
            for (query, text), answer in zip(self.GET_CASES, expected):
                with self.subTest(mode=mode, query=query):
                    got = conn.request("GET", "/lookup?" + query)
                    self.assertEqual((got.status, got.body), (200, answer))
                    self.assertEqual(got.header("content-type"), "application/json")
                    self.assertIsNotNone(got.header("date"))
                    self.assertIsNone(got.header("access-control-allow-origin"))
                    head = conn.request("HEAD", "/lookup?" + query)
                    self.assertEqual(head.status, 200)
                    self.assertEqual(head.header("content-type"), "application/json")
                    if (length := head.header("content-length")) is not None:
                        self.assertEqual(int(length), len(answer))
            # A body after the last HEAD answer would be read here as the status line.
            self.assertEqual(conn.request("GET", "/health").status, 200)

            with self.subTest(mode=mode, requests="pipelined"):
                conn = self.connect(server)
                conn.send(b"".join(get("/lookup?" + query) for query, _ in self.GET_CASES))
                self.assertEqual([conn.response().body for _ in self.GET_CASES], expected)

            with self.subTest(mode=mode, requests="HTTP/1.0"):
                first = "/lookup?" + self.GET_CASES[0][0]
                conn = self.connect(server)
                conn.send(request_bytes("GET", first, version="HTTP/1.0"))
                self.assertEqual(conn.response().body, expected[0])
                self.assertEqual(conn.rest(), b"")
                conn = self.connect(server)
                for _ in range(2):
                    conn.send(request_bytes("GET", first, {"Connection": "keep-alive"},
                                            version="HTTP/1.0"))
                    self.assertEqual(conn.response().body, expected[0])

    POST_BODY = ("9160000000\r\n9001234567\nabc\r\n+7 953 840-00-00\nавтор\n\n"
                 "Москва: 8 (916) 050-00-00\r\n  \n9771235500\r\n9160500000").encode()

    # Accept, and the format the answers must come in (None: nothing acceptable).
    ACCEPTS = [
        (None, "jsonl"),
        ("*/*", "jsonl"),
        ("application/*", "jsonl"),
        ("application/x-ndjson", "jsonl"),
        ("text/csv", "csv"),
        ("text/tab-separated-values", "tsv"),
        ("TEXT/CSV; charset=utf-8", "csv"),
        ("text/csv;q=0.5, text/tab-separated-values;q=0.9", "tsv"),
        ("text/tab-separated-values; q=0, text/csv", "csv"),
        ("*/*;q=0.1, text/csv", "csv"),
        ("image/png, text/csv;q=0.2", "csv"),
        ("image/png", None),
        ("application/x-ndjson;q=0", None),
    ]

    def assertAnswers(self, response, mode, fmt, body):
        self.assertEqual(response.status, 200, response)
        self.assertEqual(response.header("content-type"), CONTENT_TYPES[fmt], response)
        self.assertEqual(response.header("transfer-encoding"), "chunked", response)
        self.assertTrue(response.complete, response)
        self.assertEqual(response.body, batch([*mode, "--format", fmt], body))

    def test_post_answers_as_the_batch_tool_does(self):
        many = "".join(f"{9_000_000_000 + k * 199_999}\n" for k in range(50_000)).encode()
        for mode, args in MODES.items():
            server = self.serve(*args)
            for accept, fmt in self.ACCEPTS:
                with self.subTest(mode=mode, accept=accept):
                    got = server.fetch("POST", "/lookup", {"Accept": accept} if accept else {},
                                       self.POST_BODY)
                    if fmt is None:
                        self.assertError(got, 406)
                    else:
                        self.assertAnswers(got, args, fmt, self.POST_BODY)

            for name, body in [("empty", b""), ("one empty line", b"\n"), ("CR LF", b"\r\n"),
                               ("one line without LF", b"9160000000"), ("50,000 lines", many)]:
                for fmt in ("jsonl", "csv"):
                    with self.subTest(mode=mode, body=name, format=fmt):
                        got = server.fetch("POST", "/lookup", {"Accept": CONTENT_TYPES[fmt]},
                                           body)
                        self.assertAnswers(got, args, fmt, body)

            with self.subTest(mode=mode, body="chunked, cut inside lines and characters"):
                parts = [self.POST_BODY[i:i + 7] for i in range(0, len(self.POST_BODY), 7)]
                got = server.fetch("POST", "/lookup", {"Transfer-Encoding": "chunked"},
                                   chunked(*parts))
                self.assertAnswers(got, args, "jsonl", self.POST_BODY)

            with self.subTest(mode=mode, body="after 100 Continue"):
                conn = self.connect(server)
                conn.send(request_bytes("POST", "/lookup", {
                    "Content-Length": len(self.POST_BODY), "Expect": "100-continue"}))
                self.assertEqual(conn.response().status, 100)
                conn.send(self.POST_BODY)
                self.assertAnswers(conn.response(), args, "jsonl", self.POST_BODY)
                # The connection is still good for the next request.
                self.assertAnswers(conn.request("POST", "/lookup", None, b"9160000000\n"), args,
                                   "jsonl", b"9160000000\n")

            with self.subTest(mode=mode, body="from an HTTP/1.0 client"):
                # It knows no chunks: the answers run to the end of the connection.
                conn = self.connect(server)
                conn.send(request_bytes("POST", "/lookup", None, self.POST_BODY,
                                        version="HTTP/1.0"))
                got = conn.response()
                self.assertEqual((got.status, got.header("transfer-encoding")), (200, None))
                self.assertEqual(got.body, batch([*args, "--format", "jsonl"], self.POST_BODY))

            with self.subTest(mode=mode, body="a line that is not UTF-8 after many"):
                got = server.fetch("POST", "/lookup", None, many + b"\xff\n" + many)
                if got.status == 200:
                    self.assertFalse(got.complete, "answers ended as if all were good")
                else:
                    self.assertError(got, 400)

    def test_every_number_when_asked(self):
        server = self.serve(*REGISTRY)
        text = "Тел.: 8 (916) 050-00-00; факс: 8 812 123-45-67"
        got = server.fetch("GET", "/lookup?all=1&number=" + urllib.parse.quote(text))
        self.assertEqual(got.status, 200, got)
        lines = batch([*REGISTRY, "--all", "--format", "jsonl", "--", text]).splitlines()
        self.assertEqual(json.loads(got.body), [json.loads(line) for line in lines])
        self.assertEqual([a["number"] for a in json.loads(got.body)], ["9160500000", "8121234567"])
        got = server.fetch("GET", "/lookup?all=1&number=abc")
        self.assertEqual([a["verdict"] for a in json.loads(got.body)], ["NoNumber"])
        # all=0 is the one answer, without its line.
        got = server.fetch("GET", "/lookup?all=0&number=" + urllib.parse.quote(text))
        self.assertEqual(got.body, jsonl_answers(REGISTRY, [text])[0])
        for fmt in ("jsonl", "csv", "tsv"):
            with self.subTest(format=fmt):
                got = server.fetch("POST", "/lookup?all=1", {"Accept": CONTENT_TYPES[fmt]},
                                   self.POST_BODY)
                self.assertAnswers(got, [*REGISTRY, "--all"], fmt, self.POST_BODY)
        for query in ("all=2&number=1", "all=1&all=1&number=1"):
            with self.subTest(query=query):
                self.assertError(server.fetch("GET", "/lookup?" + query), 400)
        self.assertError(server.fetch("POST", "/lookup?all=yes", None, b"1\n"), 400)
        built_in = self.serve()
        self.assertError(built_in.fetch("GET", "/lookup?all=1&number=1"), 400)
        self.assertError(built_in.fetch("POST", "/lookup?all=1", None, b"1\n"), 400)

    def test_health(self):
        server = self.serve()
        rows = int(re.search(r"(\d+) rows from the built-in directory", server.stderr())[1])
        conn = self.connect(server)
        head = conn.request("HEAD", "/health")
        self.assertEqual((head.status, head.header("content-type")), (200, "application/json"))
        got = conn.request("GET", "/health")
        self.assertEqual((got.status, got.header("content-type")), (200, "application/json"))
        self.assertEqual(json.loads(got.body), {"status": "ok", "source": "built-in",
                                                "rows": rows, "page": "/"})

        files = [(REGISTRY_2026, "2026-12-16T10:59:00Z"), (REGISTRY_2012, "2012-03-01T08:30:15Z")]
        paths = [os.path.join(self.tmp, os.path.basename(source)) for source, _ in files]
        for (source, stamp), path in zip(files, paths):
            install(source, path, stamp)
        mode = [arg for path in paths for arg in ("--registry", path)]
        _, _, loading = run_tool([*mode, "9160000000"])
        counts = [int(n) for n in re.findall(r": (\d+) rows loaded", loading)]
        started = int(time.time())
        server = self.serve(*mode)
        ready = time.time()
        # Loading reports exactly what the batch tool reports, then the one listening line.
        self.assertEqual(server.stderr().split("sotoskop-lookup: listening")[0], loading)
        self.assertIn(f", {sum(counts)} rows from 2 registry files\n", server.stderr())

        health = json.loads(server.fetch("GET", "/health").body)
        loaded = health.pop("loaded", "")
        self.assertRegex(loaded, r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$")
        self.assertTrue(started <= utc_seconds(loaded) <= ready, loaded)
        # The kinds loaded, as the loading's summary counts them.
        summary = re.search(r"(\d+) mobile, (\d+) geographic, (\d+) freephone, "
                            r"(\d+) non-geographic", loading)
        self.assertEqual(health, {
            "status": "ok", "source": "registry", "rows": sum(counts),
            "kinds": dict(zip(["mobile", "geographic", "freephone", "non-geographic"],
                              map(int, summary.groups()))),
            "files": [{"path": path, "modified": stamp, "rows": count}
                      for path, (_, stamp), count in zip(paths, files, counts)],
            "page": "/"})

    # --- Refusals ---

    # Name, request bytes, status, Allow header, and whether the connection must close.
    REFUSALS = [
        ("unknown path", get("/lookup/more?number=9160000000"), 404, None, False),
        ("the page's file by its own name", get("/index.html"), 404, None, False),
        ("DELETE /lookup", request_bytes("DELETE", "/lookup"), 405, "GET, HEAD, POST", False),
        ("OPTIONS /lookup", request_bytes("OPTIONS", "/lookup"), 405, "GET, HEAD, POST", False),
        ("POST /health", request_bytes("POST", "/health", None, b"9160000000\n"), 405,
         "GET, HEAD", False),
        ("PUT /health", request_bytes("PUT", "/health", None, b"{}"), 405, "GET, HEAD", False),
        ("no number", get("/lookup"), 400, None, False),
        ("other parameters only", get("/lookup?num=9160000000&n=1"), 400, None, False),
        ("number twice", get("/lookup?number=9160000000&number=9160000000"), 400, None, False),
        ("empty number twice", get("/lookup?number=&number="), 400, None, False),
        ("bad escape", get("/lookup?number=%zz9160000000"), 400, None, False),
        ("escape cut short", get("/lookup?number=916000000%2"), 400, None, False),
        ("percent at the end", get("/lookup?number=9160000000%"), 400, None, False),
        ("byte that is not UTF-8", get("/lookup?number=%FF9160000000"), 400, None, False),
        ("overlong UTF-8", get("/lookup?number=%C0%B99160000000"), 400, None, False),
        ("UTF-8 cut short", get("/lookup?number=9160000000%D0"), 400, None, False),
        ("encoded surrogate", get("/lookup?number=9160000000%ED%A0%80"), 400, None, False),
        ("POST, first line not UTF-8", post(b"\xff9160000000\n9160000000\n"), 400, None, False),
        ("POST, only line cut inside a character", post(b"9160000000 \xd0"), 400, None, False),
        ("request line over 8 KiB", get("/lookup?number=9160000000&pad=" + "x" * 8300), 414,
         None, False),
        ("header section over 16 KiB",
         request_bytes("GET", "/health", {f"X-Fill-{i}": "x" * 100 for i in range(170)}), 431,
         None, False),
        ("request line and headers together over 16 KiB",
         request_bytes("GET", "/health?pad=" + "x" * 7000,
                       {f"X-Fill-{i}": "x" * 100 for i in range(90)}), 431, None, False),
        # No body follows: the length alone is refused.
        ("Content-Length over --max-body", request_bytes("POST", "/lookup",
                                                         {"Content-Length": 1025}), 413, None,
         False),
        ("chunked body over --max-body",
         post(chunked(b"9" * 600, b"9" * 600), {"Transfer-Encoding": "chunked"}), 413, None,
         False),
        ("TLS hello", bytes.fromhex("16030100a5010000a10303") + bytes(range(40)) + b"\r\n\r\n",
         400, None, True),
        ("request line without a version", b"GET /health\r\n\r\n", 400, None, True),
        ("method that is not a token", b"G{T /health HTTP/1.1\r\nHost: x\r\n\r\n", 400, None,
         True),
        ("header line without a colon", b"GET /health HTTP/1.1\r\nHost: x\r\nno colon\r\n\r\n",
         400, None, True),
        ("Content-Length not a number", post(b"9160000000\n", {"Content-Length": "1x"}), 400,
         None, True),
        ("Content-Length and chunked",
         post(chunked(b"9160000000\n"), {"Content-Length": 22, "Transfer-Encoding": "chunked"}),
         400, None, True),
        ("chunk size not hexadecimal",
         post(b"zz\r\n9160000000\r\n0\r\n\r\n", {"Transfer-Encoding": "chunked"}), 400, None,
         True),
        ("no Host", b"GET /health HTTP/1.1\r\n\r\n", 400, None, True),
        ("two Host fields", request_bytes("GET", "/health", {"Host": "localhost"}), 400, None,
         True),
    ]

    # Requests just within the limits of the server below.
    WITHIN_LIMITS = [
        ("request line under 8 KiB", get("/lookup?number=9160000000&pad=" + "x" * 7900)),
        ("header section under 16 KiB",
         request_bytes("GET", "/lookup?number=9160000000",
                       {f"X-Fill-{i}": "x" * 100 for i in range(140)})),
        ("body of exactly --max-body", post(b"9160000000\n" * 93 + b"9")),
        ("chunked body of exactly --max-body",
         post(chunked(b"9160000000\n" * 50, b"9160000000\n" * 43 + b"9"),
              {"Transfer-Encoding": "chunked"})),
    ]

    def test_refusals(self):
        server = self.serve("--max-body", "1K")
        good = jsonl_answers(BUILT_IN, ["9160000000"])[0]
        for name, raw, status, allow, closes in self.REFUSALS:
            with self.subTest(name):
                conn = self.connect(server)
                conn.send(raw)
                got = conn.response()
                self.assertError(got, status)
                self.assertEqual(got.header("allow"), allow)
                if closes:
                    self.assertEqual(conn.rest(), b"")

        for name, raw in self.WITHIN_LIMITS:
            with self.subTest(name):
                conn = self.connect(server)
                conn.send(raw)
                got = conn.response()
                self.assertEqual(got.status, 200, got)
                self.assertTrue(got.body.startswith(good), got)

        with self.subTest("refusals that keep the connection, pipelined"):
            conn = self.connect(server)
            conn.send(get("/nowhere") + get("/lookup?number=%zz") + get("/lookup") +
                      request_bytes("DELETE", "/lookup") + get("/lookup?number=9160000000"))
            self.assertEqual([conn.response().status for _ in range(5)], [404, 400, 400, 405, 200])

        with self.subTest("truncated body"):
            conn = self.connect(server)
            conn.send(post(b"9160000000", {"Content-Length": 100}))
            conn.sock.shutdown(socket.SHUT_WR)
            got = conn.response()
            self.assertTrue(400 <= got.status < 500, got)
            self.assertEqual(conn.rest(), b"")

        with self.subTest("body longer than its Content-Length"):
            conn = self.connect(server)
            conn.send(post(b"9160000000\nthis is no request\r\n\r\n", {"Content-Length": 11}))
            got = conn.response()
            self.assertEqual((got.status, got.body), (200, good))
            self.assertError(conn.response(), 400)
            self.assertEqual(conn.rest(), b"")

        self.assertIsNone(server.process.poll())
        got = server.fetch("GET", "/lookup?number=9160000000")
        self.assertEqual((got.status, got.body), (200, good))

    # Header sections that RFC 9112 has a server refuse, or that a front end might read another
    # way; and near misses that must still be answered. nginx 1.22's status beside each.
    STRICT = [
        ("obs-fold", b"X-A: a\r\n b\r\n", 400, 400),
        ("obs-fold in Transfer-Encoding",
         b"Transfer-Encoding:\r\n chunked\r\n\r\n0\r\n", 400, 400),
        ("a blank before the first field", b" X-A: a\r\n", 400, 400),
        ("two equal Content-Length fields", b"Content-Length: 11\r\nContent-Length: 11\r\n",
         400, 400),
        ("Content-Length as a list", b"Content-Length: 11, 11\r\n", 400, 400),
        ("Host with a blank", b"Host: a b\r\n", 400, 400),
        ("Host as a list", b"Host: a, b\r\n", 400, 400),
        ("Host with a path", b"Host: evil.com/x@y\r\n", 400, 400),
        ("Host with a user", b"Host: user@localhost\r\n", 400, 200),
        ("Host empty", b"Host: \r\n", 400, 400),
        ("Host with a port", b"Host: localhost:8077\r\n", 200, 200),
        ("Host in brackets", b"Host: [::1]:8077\r\n", 200, 200),
        ("a blank inside a field's value", b"X-A: a \t b\r\n", 200, 200),
    ]

    def test_strict_http_as_nginx(self):
        server = self.serve()
        good = jsonl_answers(BUILT_IN, ["9161234567"])[0]
        for name, fields, status, nginx in self.STRICT:
            with self.subTest(name, nginx=nginx):
                host = b"" if fields.startswith(b"Host") else b"Host: localhost\r\n"
                method = b"POST" if b"Content-Length" in fields else b"GET"
                raw = (method + b" /lookup?number=9161234567 HTTP/1.1\r\n" + host + fields +
                       b"\r\n" + (b"9161234567\n" if method == b"POST" else b""))
                conn = self.connect(server)
                conn.send(raw)
                got = conn.response()
                if status == 400:
                    self.assertError(got, 400)
                    self.assertEqual(conn.rest(), b"")
                else:
                    self.assertEqual((got.status, got.body), (200, good))

    def test_cross_origin_header_only_when_asked(self):
        origin = "https://sotoskop.example"
        server = self.serve("--allow-origin", origin)
        for method, target, body, status in [
                ("GET", "/health", None, 200), ("GET", "/lookup?number=9160000000", None, 200),
                ("POST", "/lookup", b"9160000000\n", 200), ("GET", "/nowhere", None, 404),
                ("GET", "/lookup", None, 400), ("DELETE", "/health", None, 405)]:
            with self.subTest(method=method, target=target):
                got = server.fetch(method, target, None, body)
                self.assertEqual(got.status, status, got)
                self.assertEqual(got.header("access-control-allow-origin"), origin)
        for target, methods in [("/lookup", {"GET", "HEAD", "POST"}),
                                ("/health", {"GET", "HEAD"})]:
            with self.subTest(method="OPTIONS", target=target):
                got = server.fetch("OPTIONS", target, {
                    "Origin": origin, "Access-Control-Request-Method": "GET",
                    "Access-Control-Request-Headers": "Accept"})
                self.assertEqual((got.status, got.body), (204, b""), got)
                self.assertEqual(got.header("access-control-allow-origin"), origin)
                self.assertEqual(got.header("access-control-allow-headers"),
                                 "Content-Type, Accept")
                allowed = {m.strip() for m in
                           (got.header("access-control-allow-methods") or "").split(",")}
                self.assertTrue(methods <= allowed, got)

    # --- Limits ---

    def test_slow_and_silent_clients_are_dropped(self):
        server = self.serve("--timeout", "1")

        # What the client does, and what the service sends before it closes (None: a
        # response with a status from 400 to 499, or nothing).
        cases = [
            ("header trickled a byte at a time",
             lambda conn: self.trickle(conn, b"GET /health HTTP/1.1\r\nX-Slow: " + b"x" * 1000),
             b"HTTP/1.1 408 "),
            ("header that stops midway", lambda conn: conn.send(b"GET /health HTTP/1.1\r\nHo"),
             b"HTTP/1.1 408 "),
            ("nothing sent", lambda conn: None, b""),
            ("idle after an answer", lambda conn: self.assertEqual(
                conn.request("GET", "/health").status, 200), b""),
            ("body that stops", lambda conn: conn.send(post(b"9160000000",
                                                            {"Content-Length": 100})), None),
        ]
        for name, act, expected in cases:
            with self.subTest(name):
                conn = self.connect(server)
                started = time.monotonic()
                act(conn)
                rest = conn.rest(CLOSE_WITHIN)
                self.assertLess(time.monotonic() - started, CLOSE_WITHIN)
                if expected is None:
                    if rest:
                        got = read_response(io.BufferedReader(io.BytesIO(rest)))
                        self.assertTrue(400 <= got.status < 500, got)
                        self.assertError(got, got.status)
                elif expected:
                    self.assertTrue(rest.startswith(expected), rest)
                    self.assertError(read_response(io.BufferedReader(io.BytesIO(rest))), 408)
                else:
                    self.assertEqual(rest, b"")

        with self.subTest("reader that reads nothing"):
            conn = self.connect(server)
            body = b"9160000000\n" * 200_000
            sender = threading.Thread(
                target=conn.send_quietly, args=(post(body),), daemon=True)
            sender.start()
            time.sleep(4)  # no answer read: the service's writes make no progress
            conn.sock.settimeout(CLOSE_WITHIN)
            got = conn.response()
            self.assertEqual(got.status, 200)
            self.assertFalse(got.complete, "all answers went to a client that read none")
            sender.join(WAIT)

        self.assertEqual(server.fetch("GET", "/health").status, 200)

    def test_timeout_counts_from_the_last_byte_taken(self):
        # The peer's kernel takes answers for a moment after the last write; the timeout
        # runs from then, not one whole timeout after the write's own end.
        server = self.serve("--timeout", "3")
        conn = self.connect(server)
        sender = threading.Thread(
            target=conn.send_quietly, args=(post(b"9160000000\n" * 200_000),), daemon=True)
        sender.start()
        time.sleep(4.8)
        conn.sock.settimeout(CLOSE_WITHIN)
        got = conn.response()
        self.assertEqual(got.status, 200)
        self.assertFalse(got.complete, "a client that read nothing for longer than the timeout")
        sender.join(WAIT)

    def test_steady_slow_clients_are_not_cut(self):
        server = self.serve("--timeout", "2")
        expected = jsonl_answers(BUILT_IN, ["9160000000"])[0]

        with self.subTest("sender"):
            # A line every 0.2 s for 3 s: each is answered before the next is sent.
            conn = self.connect(server)
            conn.send(request_bytes("POST", "/lookup", {"Transfer-Encoding": "chunked"}))
            for _ in range(15):
                conn.send(chunked(b"9160000000\n")[:-5])
                if _ == 0:
                    head = conn.reader.readline()
                    self.assertEqual(head, b"HTTP/1.1 200 OK\r\n")
                    while conn.reader.readline() != b"\r\n":
                        pass
                size = int(conn.reader.readline(), 16)
                self.assertEqual(conn.reader.read(size + 2), expected + b"\r\n")
                time.sleep(0.2)
            conn.send(b"0\r\n\r\n")
            self.assertEqual(conn.reader.readline(), b"0\r\n")

        with self.subTest("reader"):
            # 32 KiB every 0.1 s for 6 s: the socket buffers on both sides fill, and the
            # service's writes then wait for room longer than the timeout while bytes move.
            conn = self.connect(server)
            body = b"9160000000\n" * 100_000
            sender = threading.Thread(target=conn.send_quietly, args=(post(body),), daemon=True)
            sender.start()
            raw = b""
            started = time.monotonic()
            while time.monotonic() - started < 6:
                raw += conn.sock.recv(32768)
                time.sleep(0.1)
            conn.sock.settimeout(WAIT)
            while chunk := conn.sock.recv(1 << 20):
                raw += chunk
                if raw.endswith(b"\r\n0\r\n\r\n"):
                    break
            sender.join(WAIT)
            got = read_response(io.BufferedReader(io.BytesIO(raw)))
            self.assertEqual((got.status, got.complete), (200, True))
            self.assertEqual(got.body, expected * 100_000)

    def test_floods_are_refused_in_bounded_memory(self):
        server = self.serve("--timeout", "60")
        fill = b"x" * (1 << 20)
        # The start of a request that would go on for ever, and the status it gets.
        cases = [
            ("chunk extension", b"1;ext=" , 400),
            ("chunk size of leading zeros", b"0" * 64, 400),
            ("trailer field", b"0\r\nX-Trailer: ", 431),
        ]
        head = request_bytes("POST", "/lookup", {"Transfer-Encoding": "chunked"})
        for name, start, status in cases:
            with self.subTest(name):
                before = self.rss_kib(server)
                conns = [self.connect(server) for _ in range(4)]
                senders = []
                for conn in conns:
                    filler = fill if b"0" * 64 != start else b"0" * len(fill)
                    data = head + start + filler * 64
                    senders.append(threading.Thread(target=conn.send_quietly, args=(data,),
                                                    daemon=True))
                    senders[-1].start()
                for conn in conns:
                    self.assertError(conn.response(), status)
                for sender in senders:
                    sender.join(WAIT)
                self.assertLess(self.rss_kib(server), before + 32 * 1024)

        with self.subTest("one long line"):
            before = self.rss_kib(server)
            got = self.connect(server).request("POST", "/lookup", None,
                                               b"9" * (32 << 20) + b"\n")
            self.assertError(got, 400)
            self.assertIn("line 1 of the body is longer than 1 MiB", got.body.decode())
            self.assertLess(self.rss_kib(server), before + 32 * 1024)
        self.assertEqual(server.fetch("GET", "/health").status, 200)

    def test_memory_is_given_back_after_floods(self):
        server = self.serve("--timeout", "60")
        with open(f"/proc/{server.process.pid}/maps") as f:
            # The sanitizers' allocators keep what is freed in quarantine.
            sanitized = re.search(r"lib[at]san", f.read()) is not None
        soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
        resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, 4096), hard))
        self.addCleanup(resource.setrlimit, resource.RLIMIT_NOFILE, (soft, hard))
        self.assertEqual(server.fetch("GET", "/health").status, 200)
        before = self.rss_kib(server)
        head = request_bytes("POST", "/lookup", {"Content-Length": 1 << 20})
        for _ in range(9):
            # Bodies that come slowly, each connection holding its buffers and answers.
            conns = [server.connect() for _ in range(1000)]
            for conn in conns:
                conn.send(head + b"9161234567\n" * 100)
            for conn in conns:
                select.select([conn.sock], [], [], WAIT)  # its first answers are out
            for conn in conns:
                conn.close()
        self.assertEqual(server.fetch("GET", "/health").status, 200)
        if sanitized:
            return
        deadline = time.monotonic() + WAIT
        while (now := self.rss_kib(server)) > before + 10 * 1024:
            self.assertLess(time.monotonic(), deadline,
                            f"{now} KiB after the floods, {before} KiB before")
            time.sleep(0.5)

    def trickle(self, conn, data):
        """Sends `data` a byte every 0.1 s, from a thread of its own, until the connection ends."""
        stop = threading.Event()

        def run():
            try:
                for i in range(len(data)):
                    if stop.wait(0.1):
                        return
                    conn.send(data[i:i + 1])
            except OSError:
                pass

        thread = threading.Thread(target=run, daemon=True)
        thread.start()
        self.addCleanup(thread.join, WAIT)
        self.addCleanup(stop.set)

    def cpu_seconds(self, server):
        with open(f"/proc/{server.process.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def test_one_byte_chunks_cost_by_their_bytes(self):
        server = self.serve("--timeout", "60")
        body = b"9161234567\n" * 40_000
        expected = batch(["--format", "jsonl"], b"9161234567\n")
        cost = {}
        for size in (1 << 16, 1, 1 << 16, 1):
            pieces = [body[at:at + size] for at in range(0, len(body), size)]
            raw = (request_bytes("POST", "/lookup", {"Transfer-Encoding": "chunked"}) +
                   chunked(*pieces))
            conn = self.connect(server)
            before = self.cpu_seconds(server)
            sender = threading.Thread(target=conn.send_quietly, args=(raw,), daemon=True)
            sender.start()
            got = conn.response()
            sender.join(WAIT)
            spent = self.cpu_seconds(server) - before
            self.assertEqual((got.status, got.complete, got.body), (200, True, expected * 40_000))
            cost[size] = min(cost.get(size, spent), spent)
        # Six bytes on the wire for each byte of the body: some times the cost, not hundreds,
        # as when every chunk went once round the event loop.
        self.assertLess(cost[1], 10 * max(cost[1 << 16], 0.05), cost)

    def test_connections_over_the_limit_get_503(self):
        server = self.serve("--max-connections", "5", "--timeout", "60")
        held = [self.connect(server) for _ in range(5)]
        for conn in held:
            self.assertEqual(conn.request("GET", "/health").status, 200)

        # The refused client leaves its end open, as a slow or careless one does: the service
        # has answered and closed, so the connection holds no place any more.
        extra = self.connect(server)
        extra.send_quietly(get("/health"))
        self.assertError(extra.response(), 503)
        self.assertEqual(extra.rest(), b"")

        held.pop().close()
        deadline = time.monotonic() + CLOSE_WITHIN
        while True:
            conn = server.connect()
            conn.send_quietly(get("/health"))
            status = conn.response().status
            conn.close()
            if status == 200 or time.monotonic() > deadline:
                break
            time.sleep(0.1)
        self.assertEqual(status, 200, "the place a closed connection left was not given back")
        for conn in held:
            self.assertEqual(conn.request("GET", "/health").status, 200)

    def test_a_thousand_connections_at_once(self):
        count = 1000
        if resource.getrlimit(resource.RLIMIT_NOFILE)[0] < 2 * count + 100:
            self.skipTest("too few file descriptors allowed")
        server = self.serve("--timeout", "120")
        numbers = [str(9_000_000_000 + k * 999_983) for k in range(count)]
        expected = jsonl_answers(BUILT_IN, numbers)

        async def all_at_once():
            opened = 0
            all_open = asyncio.Event()

            async def one(number):
                nonlocal opened
                try:
                    reader, writer = await asyncio.open_connection(server.host, server.port)
                finally:
                    opened += 1
                    if opened == count:
                        all_open.set()
                await all_open.wait()
                writer.write(request_bytes("GET", "/lookup?number=" + number,
                                           {"Connection": "close"}))
                data = await reader.read()
                writer.close()
                return read_response(io.BufferedReader(io.BytesIO(data)))

            return await asyncio.gather(*(one(number) for number in numbers))

        answers = asyncio.run(asyncio.wait_for(all_at_once(), 300))
        wrong = [(number, got) for number, got, answer in zip(numbers, answers, expected)
                 if (got.status, got.body) != (200, answer)]
        self.assertEqual(wrong, [])

    # --- Reloading ---

    def test_reload(self):
        server = self.serve()
        server.signal(signal.SIGHUP)
        server.wait_stderr("sotoskop-lookup: nothing to reload: the built-in directory answers\n")
        self.assertEqual(server.fetch("GET", "/lookup?number=9160000000").body,
                         jsonl_answers(BUILT_IN, ["9160000000"])[0])

        first = write(os.path.join(self.tmp, "first.csv"), REGISTRY_HEADER +
                      '916;0500000;0500999;1000;ООО "Первый";Москва;;1111111111\n')
        second = write(os.path.join(self.tmp, "second.csv"), REGISTRY_HEADER +
                       '916;0500000;0500999;1000;ООО "Второй";Москва;г. Москва;2222222222\n'
                       '977;1230000;1239999;10000;ООО "Третий";Казань;;3333333333\n')
        with_bad_row = write(os.path.join(self.tmp, "bad-row.csv"), REGISTRY_HEADER +
                             '916;0500000;0500999;1000;ООО "Четвёртый";Москва;;4444444444\n'
                             '977;12300;1239999;10000;ООО "Пятый";Казань;;5555555555\n')
        live = os.path.join(self.tmp, "DEF-9xx.csv")
        install(first, live, "2026-01-01T00:00:00Z")
        server = self.serve("--registry", live)
        numbers = ["9160500000", "9771230000", "9001234567"]
        health = json.loads(server.fetch("GET", "/health").body)

        # What is put in place, and the file that must answer afterwards.
        steps = [
            ("a new file", second, "2026-02-01T00:00:00Z", second),
            ("a picture", PICTURE, None, second),
            ("an empty file", EMPTY_FILE, None, second),
            ("no file", None, None, second),
            ("a file with a row that cannot be read", with_bad_row, "2026-03-01T00:00:00Z",
             with_bad_row),
            ("the first file again", first, "2026-04-01T00:00:00Z", first),
        ]
        for k, (name, source, stamp, answering) in enumerate(steps, 1):
            with self.subTest(name):
                install(source, live, stamp)
                before = len(server.stderr())
                rows = health["rows"]
                server.signal(signal.SIGHUP)
                server.wait_stderr(OUTCOME, count=k)
                status, _, loading = run_tool(["--registry", live, "9160000000"])
                if status == 0:
                    rows = sum(int(n) for n in re.findall(r": (\d+) rows loaded", loading))
                    outcome = f"sotoskop-lookup: reloaded, {rows} rows\n"
                else:
                    outcome = ("sotoskop-lookup: reload failed; still answering from the "
                               f"previous {rows} rows\n")
                self.assertEqual(server.stderr()[before:], loading + outcome)
                self.assertEqual([server.fetch("GET", "/lookup?number=" + n).body
                                  for n in numbers],
                                 jsonl_answers(["--registry", answering], numbers))
                now = json.loads(server.fetch("GET", "/health").body)
                if status == 0:
                    self.assertEqual(now["files"], [{"path": live, "modified": stamp,
                                                     "rows": rows}])
                    self.assertEqual(now["rows"], rows)
                    self.assertGreaterEqual(now["loaded"], health["loaded"])
                else:
                    self.assertEqual(now, health)
                health = now

    def big_registry(self, version, rows=30_000):
        """A registry in which every row names its version, so a mix of two would show."""
        lines = [REGISTRY_HEADER]
        for i in range(rows):
            start = (i % 10_000) * 1000
            lines.append(f"{900 + i // 10_000};{start:07d};{start + 999:07d};1000;"
                         f'ООО "{version}-{i}";Регион {version}-{i};Территория {version}-{i};'
                         f"{ord(version)}{i:08d}\n")
        return write(os.path.join(self.tmp, f"{version}.csv"), "".join(lines))

    def test_reload_under_load_switches_at_once(self):
        versions = {v: self.big_registry(v) for v in "AB"}
        live = os.path.join(self.tmp, "DEF-9xx.csv")
        install(versions["A"], live)
        server = self.serve("--registry", live, "--timeout", "60")
        # In the last rows, which a table still being filled would lack.
        numbers = [f"902{9900 + k % 100}{k * 37 % 1000:03d}" for k in range(200)]
        expected = {v: dict(zip(numbers, jsonl_answers(["--registry", path], numbers)))
                    for v, path in versions.items()}
        self.assertTrue(all(b'"Found"' in line for line in expected["A"].values()))

        def version_of(number, line):
            return next((v for v in "AB" if expected[v][number] == line), None)

        stop = threading.Event()
        faults, seen = [], {"A": 0, "B": 0}

        def hammer(seed):
            rng = random.Random(seed)
            try:
                conn = server.connect()
                while not stop.is_set():
                    number = rng.choice(numbers)
                    got = conn.request("GET", "/lookup?number=" + number)
                    if got.status != 200 or not (v := version_of(number, got.body)):
                        faults.append((number, got))
                        return
                    seen[v] += 1
            except Exception as e:  # noqa: BLE001 - reported below
                faults.append(repr(e))

        threads = [threading.Thread(target=hammer, args=(k,), daemon=True) for k in range(4)]
        for t in threads:
            t.start()
        try:
            conn = self.connect(server)
            for k in range(1, 9):
                version = "B" if k % 2 else "A"
                install(versions[version], live)
                server.signal(signal.SIGHUP)
                server.wait_stderr("sotoskop-lookup: reloaded, 30000 rows\n", count=k)
                got = conn.request("GET", "/lookup?number=" + numbers[k])
                self.assertEqual(got.body, expected[version][numbers[k]],
                                 "an answer from before the reload came after it")
                time.sleep(0.2)
        finally:
            stop.set()
            for t in threads:
                t.join(WAIT)
        self.assertEqual(faults, [])
        self.assertNotIn("reload failed", server.stderr())
        self.assertTrue(seen["A"] and seen["B"], seen)

        # One request's lines are answered from one version, though a reload comes between.
        lines = [numbers[k % len(numbers)] for k in range(40_000)]
        halves = ["".join(n + "\n" for n in part).encode() for part in (lines[:20_000],
                                                                        lines[20_000:])]
        conn = self.connect(server)
        result = []
        reader = threading.Thread(target=lambda: result.append(conn.response()), daemon=True)
        reader.start()
        conn.send(request_bytes("POST", "/lookup", {"Transfer-Encoding": "chunked"}) +
                  b"%x\r\n%s\r\n" % (len(halves[0]), halves[0]))
        time.sleep(1)  # the request is under way
        install(versions["B"], live)
        server.signal(signal.SIGHUP)
        server.wait_stderr("sotoskop-lookup: reloaded, 30000 rows\n", count=9)
        conn.send(chunked(halves[1]))
        reader.join(WAIT)
        self.assertTrue(result and result[0].status == 200 and result[0].complete, result)
        answers = result[0].body.split(b"\n")[:-1]
        self.assertEqual(len(answers), len(lines))
        used = {version_of(n, a + b"\n") for n, a in zip(lines, answers)}
        self.assertEqual(len(used), 1, f"answered from {used}")
        self.assertNotIn(None, used)

    def rss_kib(self, server):
        with open(f"/proc/{server.process.pid}/status") as f:
            return int(re.search(r"VmRSS:\s+(\d+) kB", f.read()).group(1))

    def test_reload_of_what_is_no_registry_file(self):
        live = os.path.join(self.tmp, "DEF-9xx.csv")
        install(REGISTRY_2026, live)
        server = self.serve("--registry", live)
        rows = json.loads(server.fetch("GET", "/health").body)["rows"]
        answer = server.fetch("GET", "/lookup?number=9160000000").body
        huge, blank = os.path.join(self.tmp, "huge.csv"), os.path.join(self.tmp, "blank.csv")
        with open(huge, "wb") as f:
            for _ in range(257):
                f.write(b"\n" * (1 << 20))
        with open(blank, "wb") as f:
            f.write(b"\n" * (1 << 20))
        fifo = os.path.join(self.tmp, "fifo")
        os.mkfifo(fifo)

        def put(path):
            os.remove(live)
            os.symlink(path, live)

        # What is put in place, once or more: memory must not grow with each.
        steps = [("/dev/zero", "/dev/zero"), ("more blank lines than any registry", huge),
                 ("blank lines", blank), ("/dev/zero", "/dev/zero"),
                 ("more blank lines than any registry", huge), ("blank lines", blank),
                 ("a pipe", fifo)]
        failed = "sotoskop-lookup: reload failed; still answering from the previous %d rows\n"
        for k, (name, path) in enumerate(steps, 1):
            with self.subTest(name):
                put(path)
                server.signal(signal.SIGHUP)
                server.wait_stderr(OUTCOME, count=k)
                self.assertTrue(server.stderr().endswith(failed % rows), server.stderr()[-400:])
                self.assertEqual(server.fetch("GET", "/lookup?number=9160000000").body, answer)
                if k == 2:
                    settled = self.rss_kib(server)
        self.assertLess(self.rss_kib(server), settled + 64 * 1024)
        server.signal(signal.SIGTERM)
        try:
            self.assertEqual(server.wait_exit(CLOSE_WITHIN), 0)
        except subprocess.TimeoutExpired:
            self.fail(f"still running {CLOSE_WITHIN} s after SIGTERM")

    def test_a_file_rewritten_during_reloads(self):
        # Every row names its version, the last rows too: a partial file would show.
        versions = [self.big_registry(v, rows=20_000) for v in "AB"]
        contents = [open(path, "rb").read() for path in versions]
        live = os.path.join(self.tmp, "DEF-9xx.csv")
        install(versions[0], live)
        server = self.serve("--registry", live)
        numbers = [f"901{9900 + k % 100}{k * 37 % 1000:03d}" for k in range(50)]
        expected = [dict(zip(numbers, jsonl_answers(["--registry", path], numbers)))
                    for path in versions]
        stop = threading.Event()

        def rewrite():
            # As `cp new.csv live.csv` does, slowly: cut to nothing, then written in pieces
            # over a second, then left alone a while.
            k = 1
            while not stop.is_set():
                with open(live, "wb") as f:
                    data = contents[k % 2]
                    for at in range(0, len(data), 1 << 16):
                        f.write(data[at:at + (1 << 16)])
                        f.flush()
                        time.sleep(0.05)
                k += 1
                # Long enough for a sanitizer's slow read, which a rewrite would make start over.
                stop.wait(QUIET + 5)

        writer = threading.Thread(target=rewrite, daemon=True)
        writer.start()
        try:
            conn = self.connect(server)
            answered = set()
            deadline = time.monotonic() + 2 * WAIT
            # Until both versions have answered, however slow the build reads.
            for k in range(1, 10_000):
                if k > 30 and answered == {False, True}:
                    break
                self.assertLess(time.monotonic(), deadline, "the new file never answered")
                server.signal(signal.SIGHUP)
                time.sleep(0.3)
                for number in numbers[k % 5::5]:
                    got = conn.request("GET", "/lookup?number=" + number).body
                    self.assertIn(got, (expected[0][number], expected[1][number]),
                                  "an answer from a partial file")
                    answered.add(got == expected[1][number])
            server.wait_stderr(OUTCOME, count=2)
        finally:
            stop.set()
            writer.join(WAIT)
        outcomes = re.findall(OUTCOME, server.stderr())
        self.assertEqual({o for o in outcomes if "reloaded" in o}, {"reloaded, 20000 rows"})
        self.assertEqual(answered, {False, True})
        self.assertIn("written in the last 2 s", server.stderr())
        self.assertNotIn("skipped", server.stderr().replace("0 skipped", ""))

    def test_a_reload_that_loses_half_the_rows_is_refused(self):
        whole = write(os.path.join(self.tmp, "whole.csv"), REGISTRY_HEADER + "".join(
            f'916;{k:03d}0000;{k:03d}9999;10000;ООО "Первый";Москва;;1111111111\n'
            for k in range(4)))
        cut = write(os.path.join(self.tmp, "cut.csv"), REGISTRY_HEADER +
                    '977;1230000;1239999;10000;ООО "Второй";Казань;;2222222222\n')
        live = os.path.join(self.tmp, "DEF-9xx.csv")
        for accept, reloaded in (([], False), (["--accept-shrink"], True)):
            with self.subTest(accept):
                install(whole, live)
                server = self.serve("--registry", live, *accept)
                install(cut, live)
                server.signal(signal.SIGHUP)
                server.wait_stderr(OUTCOME)
                health = json.loads(server.fetch("GET", "/health").body)
                answer = json.loads(server.fetch("GET", "/lookup?number=9160000000").body)
                if reloaded:
                    self.assertIn("reloaded, 1 rows", server.stderr())
                    self.assertNotIn("refused", health)
                    self.assertEqual(answer["verdict"], "NotFound")
                    continue
                self.assertIn("sotoskop-lookup: reload refused: the files give 1 rows, fewer "
                              "than half of the 4 answering; --accept-shrink takes such a "
                              "reload; still answering from the previous 4 rows\n",
                              server.stderr())
                self.assertEqual(health["rows"], 4)
                self.assertIn("fewer than half", health["refused"]["reason"])
                self.assertEqual(answer["verdict"], "Found")
                # A reload that is taken clears the refusal.
                install(whole, live)
                server.signal(signal.SIGHUP)
                server.wait_stderr("reloaded, 4 rows")
                self.assertNotIn("refused", json.loads(server.fetch("GET", "/health").body))

    # --- Stopping and the service manager ---

    def test_the_first_load(self):
        fifo = os.path.join(self.tmp, "fifo")
        os.mkfifo(fifo)
        with self.subTest("a pipe is refused, not waited for"):
            server = Server(["--registry", fifo])
            server.expected_status = 2
            self.addCleanup(server.kill)
            self.assertEqual(server.wait_exit(), 2)
            self.assertIn(f"{fifo}: not a regular file", server.stderr())

        # A file just written holds the first load until it has been left alone.
        fresh = os.path.join(self.tmp, "fresh.csv")
        for signals, status in [([signal.SIGHUP], None), ([signal.SIGTERM], 2),
                                ([signal.SIGINT], 2)]:
            with self.subTest([s.name for s in signals]):
                shutil.copy(REGISTRY_2026, fresh)
                server = Server(["--registry", fresh])
                server.expected_status = status or 0
                self.servers.append(server)
                self.addCleanup(server.kill)
                server.wait_stderr("written in the last 2 s")
                for number in signals:
                    server.signal(number)
                if status:
                    self.assertEqual(server.wait_exit(), status)
                    self.assertTrue(server.stderr().endswith(
                        "sotoskop-lookup: stopped before the registry files were loaded\n"),
                        server.stderr())
                    continue
                server.wait_listening()
                # The SIGHUP that came during the load reloads once it is done.
                server.wait_stderr("reloaded, ")
                self.assertEqual(server.fetch("GET", "/health").status, 200)

    def test_closed_standard_descriptors(self):
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            port = probe.getsockname()[1]
        process = subprocess.Popen([PROGRAM, "--serve", f"127.0.0.1:{port}"],
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, pass_fds=(),
                                   preexec_fn=lambda: [os.close(fd) for fd in (0, 1, 2)])
        self.addCleanup(lambda: process.poll() is None and process.kill())
        deadline = time.monotonic() + WAIT
        while True:
            try:
                conn = Connection("127.0.0.1", port)
                break
            except ConnectionRefusedError:
                self.assertLess(time.monotonic(), deadline, "never listened")
                time.sleep(0.1)
        self.addCleanup(conn.close)
        for fd in (0, 1, 2):
            self.assertEqual(os.readlink(f"/proc/{process.pid}/fd/{fd}"), "/dev/null")
        process.send_signal(signal.SIGHUP)  # a message to where standard error was
        self.assertEqual(conn.request("GET", "/health").status, 200)
        process.send_signal(signal.SIGTERM)
        self.assertEqual(process.wait(WAIT), 0)

    def test_a_closed_standard_error_is_no_fault(self):
        process = subprocess.Popen([PROGRAM, "--serve", "127.0.0.1:0"], stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.addCleanup(lambda: process.poll() is None and process.kill())
        found = LISTENING.search(process.stderr.readline().decode())
        self.assertTrue(found)
        process.stderr.close()
        process.send_signal(signal.SIGHUP)  # a message to a pipe nobody reads
        time.sleep(0.5)
        conn = Connection(found.group(1), int(found.group(2)))
        self.addCleanup(conn.close)
        self.assertEqual(conn.request("GET", "/health").status, 200)
        process.send_signal(signal.SIGTERM)
        self.assertEqual(process.wait(WAIT), 0)


    def test_stopping_lets_requests_in_flight_finish(self):
        body = "".join(f"{9_000_000_000 + k * 7_777_777}\n" for k in range(100)).encode()
        expected = batch(["--format", "jsonl"], body)
        cut = len(body) // 2 + 3  # inside a line
        for sig in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(sig.name):
                server = self.serve("--timeout", "60")
                idle = self.connect(server)
                self.assertEqual(idle.request("GET", "/health").status, 200)
                busy = self.connect(server)
                busy.send(request_bytes("POST", "/lookup", {"Content-Length": len(body)}) +
                          body[:cut])
                select.select([busy.sock], [], [], 1)  # the first answers, where it streams

                server.signal(sig)
                server.wait_stderr("sotoskop-lookup: stopping\n")
                deadline = time.monotonic() + WAIT
                while True:
                    try:
                        socket.create_connection((server.host, server.port), 5).close()
                    except ConnectionRefusedError:
                        break
                    self.assertLess(time.monotonic(), deadline, "still accepting connections")
                    time.sleep(0.1)
                self.assertEqual(idle.rest(), b"")

                busy.send(body[cut:])
                got = busy.response()
                self.assertEqual((got.status, got.complete, got.body), (200, True, expected))
                # Both clients leave their ends open: the service has ended the connections
                # and must not wait for its --timeout.
                try:
                    self.assertEqual(server.wait_exit(CLOSE_WITHIN), 0)
                except subprocess.TimeoutExpired:
                    self.fail(f"still running {CLOSE_WITHIN} s after its last answer")

    def test_stopping_has_a_bound(self):
        # A body that trickles in a line at a time keeps its request in flight.
        for second, status in [(None, 0), (signal.SIGTERM, 1), (signal.SIGINT, 1)]:
            with self.subTest(second and second.name):
                server = self.serve("--timeout", "60", "--stop-timeout", "2")
                server.expected_status = status
                conn = self.connect(server)
                conn.send(request_bytes("POST", "/lookup", {"Transfer-Encoding": "chunked"}) +
                          b"b\r\n9161234567\n\r\n")
                select.select([conn.sock], [], [], WAIT)  # the first answer is out
                stop = threading.Event()

                def trickle():
                    while not stop.wait(0.5):
                        try:
                            conn.send(b"b\r\n9161234567\n\r\n")
                        except OSError:
                            return

                sender = threading.Thread(target=trickle, daemon=True)
                sender.start()
                self.addCleanup(lambda e=stop, t=sender: (e.set(), t.join(WAIT)))
                began = time.monotonic()
                server.signal(signal.SIGTERM)
                server.wait_stderr("sotoskop-lookup: stopping\n")
                if second:
                    server.signal(second)
                    self.assertEqual(server.wait_exit(), 1)
                    self.assertTrue(server.stderr().endswith(
                        "sotoskop-lookup: stopping at once\n"), server.stderr())
                    self.assertLess(time.monotonic() - began, 2)
                    continue
                self.assertEqual(server.wait_exit(), 0)
                self.assertGreaterEqual(time.monotonic() - began, 2)
                self.assertIn("sotoskop-lookup: stop timeout: closing the connections still "
                              "open\n", server.stderr())
                got = conn.response()
                self.assertEqual((got.status, got.complete), (200, False))

    def test_tells_the_service_manager(self):
        path = os.path.join(self.tmp, "notify")
        manager = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
        self.addCleanup(manager.close)
        manager.bind(path)
        manager.settimeout(WAIT)
        live = os.path.join(self.tmp, "DEF-9xx.csv")
        install(REGISTRY_2026, live)
        server = self.serve("--registry", live, env={**os.environ, "NOTIFY_SOCKET": path})
        states = []

        def receive(count):
            while len(states) < count:
                states.extend(field for field in manager.recv(4096).decode().split("\n")
                              if field in ("READY=1", "RELOADING=1", "STOPPING=1"))

        receive(1)
        server.signal(signal.SIGHUP)
        server.wait_stderr(OUTCOME)
        receive(3)
        server.signal(signal.SIGTERM)
        receive(4)
        self.assertEqual(server.wait_exit(), 0)
        self.assertEqual(states, ["READY=1", "RELOADING=1", "READY=1", "STOPPING=1"])

    # --- Command line ---

    def test_command_line(self):
        taken = socket.create_server(("127.0.0.1", 0))
        self.addCleanup(taken.close)
        refused = [
            (["--format", "csv"], 2),
            (["9160000000"], 2),
            (["--max-body", "lots"], 2),
            (["--registry", REGISTRY_2026, "--registry", EMPTY_FILE], 2),
        ]
        for args, status in refused:
            with self.subTest(args=args):
                code, out, err = run_tool(["--serve", "127.0.0.1:0", *args])
                self.assertEqual((code, out), (status, b""), err)
                self.assertNotIn("listening", err)
                if "--registry" in args:
                    self.assertEqual(err, run_tool([*args, "9160000000"])[2])
        for address in (f"127.0.0.1:{taken.getsockname()[1]}", "192.0.2.1:0"):
            with self.subTest(address=address):
                code, out, err = run_tool(["--serve", address])
                self.assertEqual((code, out), (1, b""), err)
                self.assertTrue(err.startswith("sotoskop-lookup: "), err)

        addresses = [("0", "127.0.0.1")]
        try:
            socket.create_server(("::1", 0), family=socket.AF_INET6).close()
            addresses.append(("[::1]:0", "[::1]"))
        except OSError:
            pass
        answer = jsonl_answers(BUILT_IN, ["9160000000"])[0]
        for address, host in addresses:
            with self.subTest(address=address):
                server = self.serve(address=address)
                self.assertEqual(server.host, host)
                self.assertEqual(server.fetch("GET", "/lookup?number=9160000000").body, answer)


class ShowingServerErrors(unittest.TextTestResult):
    """Adds the standard error of a failed test's servers to its report."""

    def _attach(self, test, entries):
        servers = getattr(test, "servers", [])
        if servers and entries:
            failed, text = entries[-1]
            for server in servers:
                text += (f"\n--- standard error of sotoskop-lookup {' '.join(server.args)} ---\n"
                         + server.stderr()[-4000:])
            entries[-1] = (failed, text)

    def addFailure(self, test, err):
        super().addFailure(test, err)
        self._attach(test, self.failures)

    def addError(self, test, err):
        super().addError(test, err)
        self._attach(test, self.errors)

    def addSubTest(self, test, subtest, err):
        super().addSubTest(test, subtest, err)
        if err is not None:
            self._attach(test, self.failures if issubclass(err[0], test.failureException)
                         else self.errors)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    # A thousand connections need a thousand descriptors, in this process and in the server.
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    wanted = 4096 if hard == resource.RLIM_INFINITY else min(hard, 4096)
    if soft != resource.RLIM_INFINITY and soft < wanted:
        resource.setrlimit(resource.RLIMIT_NOFILE, (wanted, hard))
    unittest.main(testRunner=unittest.TextTestRunner(resultclass=ShowingServerErrors,
                                                     verbosity=2))
