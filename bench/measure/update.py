"""--update against a server on the loopback holding the whole plan, over HTTPS with a
certificate authority made for the run: a whole update in which every file changed, against
the transfer alone (curl fetching the same four files) plus the load (the tool reading the
four files and answering one number). An update also reads the set it replaces, to say what
changed; it does so while the files come."""

import http.server
import os
import shutil
import ssl
import subprocess
import tempfile
import threading
import time

from common import median, out, plan, program, row

RUNS = 5


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    files = {}  # name -> (bytes, etag)

    def log_message(self, *args):
        pass

    def do_GET(self):
        body, etag = self.files[self.path.rsplit("/", 1)[-1]]
        if self.headers.get("If-None-Match") == etag:
            self.send_response(304)
            self.end_headers()
            return
        self.send_response(200)
        self.send_header("ETag", etag)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


def certificates(folder):
    def run(*args):
        subprocess.run(["openssl", *args], cwd=folder, check=True, capture_output=True)
    run("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem",
        "-days", "2", "-subj", "/CN=bench CA", "-addext", "basicConstraints=critical,CA:TRUE",
        "-addext", "keyUsage=critical,keyCertSign")
    run("req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr",
        "-subj", "/CN=127.0.0.1")
    with open(os.path.join(folder, "server.ext"), "w") as f:
        f.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n")
    run("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
        "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "server.ext")


def seconds(command):
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def main():
    files = plan()
    versions = []
    for mark in ("a", "b"):
        # Two versions of every file: the second has one block more at its end.
        version = {}
        for path in files:
            with open(path, "rb") as f:
                body = f.read()
            if mark == "b":
                body += "999;9999999;9999999;1;ООО \"Проба\";г. Москва;;7700000000\n".encode()
            version[os.path.basename(path)] = (body, f'"{mark}"')
        versions.append(version)
    work = tempfile.mkdtemp(dir=out("."))
    try:
        certificates(work)
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(os.path.join(work, "server.pem"),
                                os.path.join(work, "server.key"))
        server.socket = context.wrap_socket(server.socket, server_side=True)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        base = f"https://127.0.0.1:{server.server_port}/"
        ca = os.path.join(work, "ca.pem")
        sets = os.path.join(work, "sets")
        update = [program("sotoskop-lookup"), "--update", sets, "--from", base, "--ca-file", ca]
        transfer = ["curl", "-sf", "--cacert", ca]
        for name in versions[0]:
            transfer += ["-o", "/dev/null", base + name]
        load = [program("sotoskop-lookup")] + [a for f in files for a in ("--registry", f)]
        load.append("9160000000")

        Handler.files = versions[0]
        subprocess.run(update, check=True, capture_output=True)
        updates, unchanged, transfers, loads = [], [], [], []
        for run in range(RUNS):
            Handler.files = versions[(run + 1) % 2]
            updates.append(seconds(update))
            start = time.perf_counter()
            done = subprocess.run(update, capture_output=True)
            unchanged.append(time.perf_counter() - start)
            if done.returncode != 3:
                raise SystemExit(f"scripts/bench: a second update found something new: "
                                 f"{done.stderr}")
            transfers.append(seconds(transfer))
            loads.append(seconds(load))
        server.shutdown()
        u, t, l = median(updates), median(transfers), median(loads)
        size = sum(len(body) for body, _ in versions[0].values()) / 1e6
        row(f"--update, whole plan changed ({size:.0f} MB over loopback HTTPS)",
            "<= transfer + load", f"{u:.2f} s ({t:.2f} + {l:.2f} s)", u <= t + l)
        row("--update, nothing new (four conditional requests)", "< 0.5 s",
            f"{median(unchanged):.3f} s", median(unchanged) < 0.5)
    finally:
        shutil.rmtree(work, ignore_errors=True)


main()
