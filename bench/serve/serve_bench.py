#!/usr/bin/python3
"""Load on loopback: wrk against `qvx serve`'s GET /v1/zips/{zip} over every
ZIP code of the data, next to nginx serving one fixed JSON file of the same
size (the cost of HTTP alone) and a Node `http` server answering from the npm
`zipcodes` package. Every server gets the same wrk run (64 keep-alive
connections, 2 wrk threads, the same duration). Bounded: each run lasts
--seconds, every server listens on 127.0.0.1 only.

usage: serve_bench.py --qvx QVX --index INDEX --data CSV --work DIR [--seconds N] [--smoke]"""
import argparse
import csv
import json
import os
import re
import signal
import socket
import subprocess
import sys
import time

WRK_SCRIPT = """
local zips = {}
for line in io.lines("%s") do zips[#zips + 1] = line end
local i = 0
request = function()
  i = i %% #zips + 1
  return wrk.format("GET", "%s" .. zips[i])
end
"""

NODE_SERVER = """
const http = require("http");
const zipcodes = require("zipcodes");
const server = http.createServer((request, response) => {
  const match = /^\\/v1\\/zips\\/(\\d{5})$/.exec(request.url);
  const place = match ? zipcodes.lookup(match[1]) : undefined;
  const body = place
    ? JSON.stringify({ zip: match[1], found: true, city: place.city.toUpperCase(), state: place.state })
    : JSON.stringify({ found: false });
  response.writeHead(place ? 200 : 404, { "Content-Type": "application/json" });
  response.end(body);
});
server.listen(0, "127.0.0.1", () => console.log(server.address().port));
"""

NGINX_CONF = """
daemon off;
worker_processes 2;
pid %(work)s/nginx.pid;
error_log %(work)s/nginx-error.log warn;
events { worker_connections 1024; }
http {
  access_log off;
  client_body_temp_path %(work)s/nginx-tmp;
  proxy_temp_path %(work)s/nginx-tmp;
  fastcgi_temp_path %(work)s/nginx-tmp;
  uwsgi_temp_path %(work)s/nginx-tmp;
  scgi_temp_path %(work)s/nginx-tmp;
  server {
    listen 127.0.0.1:%(port)d;
    root %(work)s/nginx-root;
    location / { default_type application/json; try_files /answer.json =404; }
  }
}
"""


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def wait_listening(port, seconds=20):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            return True
        except OSError:
            time.sleep(0.1)
    return False


def to_millis(text):
    number, unit = re.match(r"([\d.]+)(us|ms|s)", text).groups()
    return float(number) * {"us": 0.001, "ms": 1.0, "s": 1000.0}[unit]


def run_wrk(port, script, seconds):
    out = subprocess.run(["wrk", "-t2", "-c64", "-d%ds" % seconds, "--latency", "-s", script,
                          "http://127.0.0.1:%d" % port], capture_output=True, text=True,
                         timeout=seconds + 60).stdout
    requests = float(re.search(r"Requests/sec:\s+([\d.]+)", out).group(1))
    p50 = to_millis(re.search(r"\s50%\s+(\S+)", out).group(1))
    p99 = to_millis(re.search(r"\s99%\s+(\S+)", out).group(1))
    errors = 0
    non2xx = re.search(r"Non-2xx or 3xx responses: (\d+)", out)
    if non2xx:
        errors += int(non2xx.group(1))
    sockets = re.search(r"Socket errors: connect (\d+), read (\d+), write (\d+), timeout (\d+)", out)
    if sockets:
        errors += sum(int(n) for n in sockets.groups())
    return {"requests_per_s": requests, "p50_ms": p50, "p99_ms": p99, "errors": errors}


def stop(process):
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=15)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def add_common_arguments(parser):
    """The tool, index, data table and work folder that both benchmarks take."""
    for name in ("--qvx", "--index", "--data", "--work"):
        parser.add_argument(name, required=True)


def write_zips_script(data, work):
    """Writes the ZIP codes of the data table and a wrk script that cycles
    through them on GET /v1/zips/{zip}; returns the script's path."""
    zips_path = os.path.join(work, "zips.txt")
    with open(data, newline="") as table, open(zips_path, "w") as out:
        for row in csv.DictReader(table):
            out.write(row["zip"] + "\n")
    script = os.path.join(work, "zips.lua")
    with open(script, "w") as out:
        out.write(WRK_SCRIPT % (zips_path, "/v1/zips/"))
    return script


def main():
    parser = argparse.ArgumentParser()
    add_common_arguments(parser)
    parser.add_argument("--seconds", type=int, default=10)
    parser.add_argument("--smoke", action="store_true", help="qvx serve only, and check no errors")
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    work = os.path.abspath(args.work)

    script = write_zips_script(args.data, work)

    results = {}
    qvx = subprocess.Popen([args.qvx, "serve", "--index", args.index, "--listen", "127.0.0.1:0",
                            "--threads", "2"], stdout=subprocess.PIPE, text=True)
    try:
        port = int(re.search(r":(\d+)/", qvx.stdout.readline()).group(1))
        results["qvx serve"] = run_wrk(port, script, args.seconds)
    finally:
        stop(qvx)
    if args.smoke:
        print(json.dumps(results))
        return 0 if results["qvx serve"]["errors"] == 0 and results["qvx serve"]["requests_per_s"] > 0 else 1

    # nginx: one fixed answer of the same size as qvx's answer for 90210.
    answer = subprocess.run([args.qvx, "--index", args.index, "--json", "zip", "90210"],
                            capture_output=True, text=True).stdout
    answer = json.dumps(json.loads(answer), separators=(",", ":"))
    os.makedirs(os.path.join(work, "nginx-root"), exist_ok=True)
    os.makedirs(os.path.join(work, "nginx-tmp"), exist_ok=True)
    with open(os.path.join(work, "nginx-root", "answer.json"), "w") as out:
        out.write(answer)
    port = free_port()
    conf = os.path.join(work, "nginx.conf")
    with open(conf, "w") as out:
        out.write(NGINX_CONF % {"work": work, "port": port})
    nginx = subprocess.Popen(["nginx", "-c", conf, "-p", work])
    try:
        if wait_listening(port):
            results["nginx (fixed file)"] = run_wrk(port, script, args.seconds)
    finally:
        stop(nginx)

    # Node: the npm zipcodes package, installed into the work folder.
    node_dir = os.path.join(work, "node")
    os.makedirs(node_dir, exist_ok=True)
    if not os.path.isdir(os.path.join(node_dir, "node_modules", "zipcodes")):
        subprocess.run(["npm", "install", "--prefix", node_dir, "--no-audit", "--no-fund", "zipcodes"],
                       check=True, timeout=300, stdout=subprocess.DEVNULL)
    with open(os.path.join(node_dir, "server.js"), "w") as out:
        out.write(NODE_SERVER)
    node = subprocess.Popen(["node", "server.js"], cwd=node_dir, stdout=subprocess.PIPE, text=True)
    try:
        port = int(node.stdout.readline())
        results["node zipcodes"] = run_wrk(port, script, args.seconds)
    finally:
        stop(node)

    print("%-20s %12s %9s %9s %8s" % ("server", "requests/s", "p50 ms", "p99 ms", "errors"))
    for name, r in results.items():
        print("%-20s %12.0f %9.3f %9.3f %8d" % (name, r["requests_per_s"], r["p50_ms"], r["p99_ms"], r["errors"]))
    q = results["qvx serve"]
    if "nginx (fixed file)" in results:
        n = results["nginx (fixed file)"]
        print("qvx / nginx requests/s: %.2f (goal >= 0.8); p99 qvx / nginx: %.2f (goal <= 1.5)"
              % (q["requests_per_s"] / n["requests_per_s"], q["p99_ms"] / n["p99_ms"]))
    if "node zipcodes" in results:
        print("qvx / node requests/s: %.2f (goal >= 1.4)"
              % (q["requests_per_s"] / results["node zipcodes"]["requests_per_s"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
