"""The service over the 17,000 rows against nginx answering, from its configuration alone, a
body of the same bytes: what a request costs the service beyond what an HTTP server pays. Then
a million texts in one POST, answered as the tool answers them."""

import grp
import os
import pwd
import re
import shutil
import socket
import subprocess
import time
import urllib.request

from common import SCALE, median, out, program, registry, row, texts

LOOKUP = "/lookup?number=9161234567"
tool = [program("sotoskop-lookup"), "--registry", registry(17000)]


def wait_for(url, process):
    for _ in range(300):
        if process.poll() is not None:
            raise SystemExit(f"scripts/bench: the server for {url} ended")
        try:
            with urllib.request.urlopen(url) as answer:
                return answer.read()
        except OSError:
            time.sleep(0.1)
    raise SystemExit(f"scripts/bench: nothing answers at {url}")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def nginx_config(web, port, body):
    if "$" in body:
        raise SystemExit("scripts/bench: nginx would read '$' in the answer as a variable")
    body = body.replace("\\", "\\\\").replace("'", "\\'").replace("\n", "\\n")
    # A master started by root would run its workers as nobody.
    user = ""
    if os.getuid() == 0:
        user = f"user {pwd.getpwuid(0).pw_name} {grp.getgrgid(os.getgid()).gr_name};"
    temp = "\n".join(f"    {kind}_temp_path {web}/{kind};"
                     for kind in ("client_body", "proxy", "fastcgi", "uwsgi", "scgi"))
    return f"""{user}
worker_processes auto;
daemon off;
pid {web}/nginx.pid;
error_log {web}/error.log;
events {{ worker_connections 1024; }}
http {{
    access_log off;
    # The service keeps a connection as long as the client does; so does nginx here.
    keepalive_requests 1000000;
{temp}
    server {{
        listen 127.0.0.1:{port};
        location = /lookup {{
            default_type application/json;
            return 200 '{body}';
        }}
    }}
}}
"""


def wrk(url, *options):
    """Requests per second, the 99th percentile in seconds, and errors, from wrk's report."""
    text = subprocess.run(["wrk", "-t2", "-d10s", "--latency", *options, url], check=True,
                          stdout=subprocess.PIPE, text=True).stdout
    rate = float(re.search(r"Requests/sec:\s+([\d.]+)", text).group(1))
    value, unit = re.search(r"^\s+99%\s+([\d.]+)(us|ms|s)\s*$", text, re.M).groups()
    errors = sum(int(n) for n in re.findall(
        r"(?:Non-2xx or 3xx responses:|connect|read|write|timeout) (\d+)", text))
    return rate, float(value) * SCALE[unit], errors


servers = []
try:
    log = open(out("service.log"), "w+")
    service = subprocess.Popen([*tool, "--serve", "127.0.0.1:0"], stderr=log)
    servers.append(service)
    port = None
    for _ in range(300):
        log.seek(0)
        found = re.search(r"listening on 127\.0\.0\.1:(\d+),", log.read())
        if found or service.poll() is not None:
            break
        time.sleep(0.1)
    if not found:
        raise SystemExit("scripts/bench: the service did not start; see " + out("service.log"))
    served = f"http://127.0.0.1:{found.group(1)}"
    body = wait_for(served + LOOKUP, service).decode()

    web = os.path.realpath(out("nginx"))
    shutil.rmtree(web, ignore_errors=True)
    os.makedirs(web)
    web_port = free_port()
    with open(os.path.join(web, "nginx.conf"), "w") as f:
        f.write(nginx_config(web, web_port, body))
    nginx = subprocess.Popen(["nginx", "-p", web, "-e", f"{web}/error.log", "-c",
                              f"{web}/nginx.conf"])
    servers.append(nginx)
    nginx_url = f"http://127.0.0.1:{web_port}"
    if wait_for(nginx_url + LOOKUP, nginx).decode() != body:
        raise SystemExit("scripts/bench: nginx does not give the service's answer")

    # In turn, so that both see the machine's slow and fast minutes alike.
    for label, options in [("", ["-c32"]),
                           (", Connection: close", ["-c64", "-H", "Connection: close"])]:
        theirs, ours = [], []
        for _ in range(3):
            theirs.append(wrk(nginx_url + LOOKUP, *options))
            ours.append(wrk(served + LOOKUP, *options))
        web_rate = median(r for r, _, _ in theirs)
        rate = median(r for r, _, _ in ours)
        errors = sum(e for _, _, e in theirs + ours)
        note = f"; {errors} errors" if errors else ""
        what = "Service (17,000 rows)" if not label else "Service"
        row(f"{what}, GET /lookup{label}, requests/s / nginx's", ">= 0.5",
            f"{rate / web_rate:.2f} ({rate:,.0f} / {web_rate:,.0f} /s{note})",
            rate / web_rate >= 0.5 and not errors)
        if not label:
            p99 = median(p for _, p, _ in ours)
            row("Service, GET /lookup, 99th percentile latency", "< 5 ms",
                f"{p99 * 1e3:.2f} ms", p99 < 5e-3)

    # The million texts in one request, the answers streamed back; once kept to compare with
    # the tool's own, then timed.
    post = ["curl", "-sS", "--data-binary", "@" + texts(1000000),
            "-H", "Content-Type: text/plain"]
    answers = subprocess.run([*post, served + "/lookup"], check=True,
                             stdout=subprocess.PIPE).stdout
    with open(texts(1000000), "rb") as given:
        same = answers == subprocess.run([*tool, "--format", "jsonl"], stdin=given,
                                         stdout=subprocess.PIPE,
                                         stderr=subprocess.DEVNULL).stdout
    del answers
    runs = [subprocess.run([*post, "-o", "/dev/null", "-w", "%{http_code} %{time_total}",
                            served + "/lookup"], check=True, stdout=subprocess.PIPE,
                           text=True).stdout.split() for _ in range(5)]
    ok = all(code == "200" for code, _ in runs)
    rate = 1e6 / median(float(t) for _, t in runs)
    row("Service, POST /lookup of 1,000,000 lines", ">= 1,000,000 /s",
        f"{rate:,.0f} /s" + ("" if same else "; answers differ from the tool's") +
        ("" if ok else "; not every run answered 200"), rate >= 1e6 and same and ok)
finally:
    for server in servers:
        server.terminate()
        server.wait()
