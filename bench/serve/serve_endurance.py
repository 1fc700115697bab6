#!/usr/bin/python3
"""Three load checks of `qvx serve` on loopback, each bounded in count and time:

  memory   --requests GET /v1/zips/{zip} (default 1,000,000) in wrk runs of a
           few seconds; the server's resident memory (VmRSS of
           /proc/PID/status) is sampled after each run and must stay flat:
           the first run is the warm-up; of the later samples, the peak of
           the last third at most 10% (and 8 MB) above the peak of the first
           third.
  trickle  wrk's p99 alone, then again while 500 more connections each send
           one byte of a request a second, three times each, taking turns;
           the goal: the median p99 beside them at most twice the median
           alone (reported, as every timing is; failed requests fail).
  replace  wrk on GET /v1/zips/90210 while the served file is replaced 100
           times (rename over it, SIGHUP, wait until the server says it
           serves the new file) by one of two indexes whose answers for 90210
           differ (BEVERLY HILLS / TESTVILLE): no failed request, and every
           answer one of the two.

usage: serve_endurance.py --qvx QVX --index INDEX --data CSV --work DIR
                          [--checks memory,trickle,replace] [--requests N]
                          [--tricklers N] [--trickle-runs N] [--replacements N]"""
import argparse
import os
import queue
import re
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import threading
import time

from serve_bench import add_common_arguments, run_wrk, stop, write_zips_script

# Counts the answers by status and by city, per wrk thread, and prints them.
COUNTING_SCRIPT = """
local threads = {}
function setup(thread) table.insert(threads, thread) end
function init(args) beverly, testville, other, failed = 0, 0, 0, 0 end
request = function() return wrk.format("GET", "/v1/zips/90210") end
function response(status, headers, body)
  if status ~= 200 then failed = failed + 1
  elseif body:find("BEVERLY HILLS", 1, true) then beverly = beverly + 1
  elseif body:find("TESTVILLE", 1, true) then testville = testville + 1
  else other = other + 1 end
end
function done(summary, latency, requests)
  local b, t, o, f = 0, 0, 0, 0
  for _, thread in ipairs(threads) do
    b = b + thread:get("beverly"); t = t + thread:get("testville")
    o = o + thread:get("other"); f = f + thread:get("failed")
  end
  io.write(string.format("counts beverly=%d testville=%d other=%d failed=%d\\n", b, t, o, f))
end
"""


def start_server(qvx, index, *extra):
    process = subprocess.Popen([qvx, "serve", "--index", index, "--listen", "127.0.0.1:0",
                                "--threads", "2", *extra], stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, text=True)
    port = int(re.search(r":(\d+)/", process.stdout.readline()).group(1))
    return process, port


def resident_kb(pid):
    with open("/proc/%d/status" % pid) as status:
        return int(re.search(r"VmRSS:\s+(\d+) kB", status.read()).group(1))


# Each wrk run of the memory check; a sample of resident memory follows it.
MEMORY_RUN_SECONDS = 2


def wrk_requests(port, script, seconds, connections=64):
    """One wrk run: the run_wrk figures and the count of requests made."""
    out = subprocess.run(["wrk", "-t2", "-c%d" % connections, "-d%ds" % seconds, "--latency",
                          "-s", script, "http://127.0.0.1:%d" % port],
                         capture_output=True, text=True, timeout=seconds + 60).stdout
    return int(re.search(r"(\d+) requests in", out).group(1)), out


def check_memory(args, script):
    process, port = start_server(args.qvx, args.index)
    samples = []
    total = 0
    deadline = time.monotonic() + args.time_limit
    try:
        while total < args.requests and time.monotonic() < deadline:
            made, out = wrk_requests(port, script, MEMORY_RUN_SECONDS)
            errors = re.search(r"Non-2xx or 3xx responses: (\d+)", out)
            if errors:
                print("memory: %s failed requests" % errors.group(1))
                return False
            total += made
            samples.append((total, resident_kb(process.pid)))
    finally:
        stop(process)
    print("memory: %d requests; VmRSS after each run (requests so far: kB):" % total)
    print("  " + ", ".join("%d: %d" % sample for sample in samples))
    # The first run is the warm-up: the caches and the allocator's arenas
    # fill. After it the allocator gives memory back now and then, so single
    # samples move by a few MB; a leak climbs. The peak of the last third of
    # the later runs is held to the peak of their first third.
    resident = [kb for _, kb in samples][1:]
    if len(resident) < 3:
        print("memory: %d runs after the warm-up, too few to compare; give more --requests"
              % len(resident))
        return total >= args.requests
    third = len(resident) // 3
    early, late = max(resident[:third]), max(resident[-third:])
    growth = late - early
    print("memory: after the warm-up, peak of the first third %d kB, of the last third %d kB "
          "(%+d kB, %+.1f%%); lowest %d kB, highest %d kB"
          % (early, late, growth, 100.0 * growth / early, min(resident), max(resident)))
    return total >= args.requests and growth <= 0.10 * early and growth <= 8 * 1024


class Tricklers:
    """Connections that each send one byte of a request line a second, on
    one thread, until stopped; bounded by count and by the time it runs."""

    def __init__(self, port, count):
        self.sockets = []
        for _ in range(count):
            connection = socket.create_connection(("127.0.0.1", port), timeout=5)
            connection.setblocking(False)
            self.sockets.append(connection)
        self.text = b"GET /v1/zips/90210 HTTP/1.1\r\nHost: x\r\n"
        self.stopping = threading.Event()
        self.closed = 0
        self.thread = threading.Thread(target=self.run)
        self.thread.start()

    def run(self):
        sent = 0
        while not self.stopping.wait(1.0):
            byte = self.text[sent % len(self.text):][:1]
            sent += 1
            for connection in self.sockets:
                try:
                    connection.send(byte)
                except OSError:
                    self.closed += 1

    def stop(self):
        self.stopping.set()
        self.thread.join()
        for connection in self.sockets:
            connection.close()


def check_trickle(args, script):
    # A single p99 of a few seconds on two shared cores moves by a factor of
    # two or three from run to run, alone or not; runs with and without the
    # tricklers take turns, and their medians are compared.
    process, port = start_server(args.qvx, args.index)
    alone, beside = [], []
    closed = 0
    try:
        for _ in range(args.trickle_runs):
            alone.append(run_wrk(port, script, args.seconds))
            tricklers = Tricklers(port, args.tricklers)
            try:
                time.sleep(2)
                beside.append(run_wrk(port, script, args.seconds))
            finally:
                tricklers.stop()
            closed += tricklers.closed
    finally:
        stop(process)
    # The ratio is a goal reported beside its figure, as every timing of the
    # benchmarks is; failed requests fail the check.
    p99_alone = statistics.median(run["p99_ms"] for run in alone)
    p99_beside = statistics.median(run["p99_ms"] for run in beside)
    ratio = p99_beside / p99_alone
    errors = sum(run["errors"] for run in alone + beside)
    print("trickle: p99 alone %s ms, beside %d connections trickling one byte a second %s ms "
          "(runs taking turns)" % (" ".join("%.2f" % run["p99_ms"] for run in alone),
                                   args.tricklers,
                                   " ".join("%.2f" % run["p99_ms"] for run in beside)))
    print("trickle: median p99 alone %.3f ms (%d req/s), beside %.3f ms (%d req/s); ratio %.2f "
          "(goal <= 2: %s); errors %d; trickling connections closed by the server: %d sends "
          "failed" % (p99_alone, statistics.median(run["requests_per_s"] for run in alone),
                      p99_beside, statistics.median(run["requests_per_s"] for run in beside),
                      ratio, "met" if ratio <= 2 else "MISSED", errors, closed))
    return errors == 0


def check_replace(args, work):
    # Index B: the bundled data with 90210 renamed, and another data date.
    other_csv = os.path.join(work, "testville.csv")
    with open(args.data) as source, open(other_csv, "w") as out:
        for line in source:
            out.write(re.sub(r"^90210,Beverly Hills,", "90210,Testville,", line))
    other = os.path.join(work, "testville.qvx")
    subprocess.run([args.qvx, "build", other_csv, other, "--date", "2020-02-02", "-q", "--force"],
                   check=True, timeout=300)
    served = os.path.join(work, "served.qvx")
    shutil.copyfile(args.index, served)
    script = os.path.join(work, "count.lua")
    with open(script, "w") as out:
        out.write(COUNTING_SCRIPT)
    process, port = start_server(args.qvx, served)
    # The server's lines, as they come: each replacement waits for its
    # "now serving" before the next, so every one is served for a while.
    lines = queue.Queue()
    reader = threading.Thread(target=lambda: [lines.put(line) for line in process.stderr])
    reader.start()
    replaced = reloads = 0
    try:
        # Runs until stopped after the last replacement (SIGINT: wrk then
        # reports), at most a generous bound.
        wrk = subprocess.Popen(["wrk", "-t2", "-c64", "-d%ds" % (args.replacements * 2 + 30),
                                "-s", script, "http://127.0.0.1:%d" % port],
                               stdout=subprocess.PIPE, text=True)
        time.sleep(1)
        for n in range(args.replacements):
            source = other if n % 2 == 0 else args.index
            shutil.copyfile(source, served + ".new")
            os.replace(served + ".new", served)
            process.send_signal(signal.SIGHUP)
            replaced += 1
            try:
                while "now serving" not in lines.get(timeout=10):
                    pass
                reloads += 1
            except queue.Empty:
                break
            time.sleep(0.1)
        time.sleep(1)
        wrk.send_signal(signal.SIGINT)
        out, _ = wrk.communicate(timeout=60)
    finally:
        stop(process)
        reader.join()
    counts = dict((k, int(v)) for k, v in re.findall(r"(\w+)=(\d+)", out.split("counts", 1)[1]))
    socket_errors = re.search(r"Socket errors: (.*)", out)
    print("replace: %d replacements, %d reloads logged; answers: %d BEVERLY HILLS, %d TESTVILLE, "
          "%d other, %d failed%s" % (replaced, reloads, counts["beverly"], counts["testville"],
                                     counts["other"], counts["failed"],
                                     "; socket errors " + socket_errors.group(1)
                                     if socket_errors else ""))
    return (counts["failed"] == 0 and counts["other"] == 0 and not socket_errors
            and counts["beverly"] > 0 and counts["testville"] > 0 and reloads == args.replacements)


def main():
    parser = argparse.ArgumentParser()
    add_common_arguments(parser)
    parser.add_argument("--checks", default="memory,trickle,replace")
    parser.add_argument("--requests", type=int, default=1000000)
    parser.add_argument("--time-limit", type=int, default=240, help="seconds for the memory check")
    parser.add_argument("--seconds", type=int, default=8, help="each wrk run of the trickle check")
    parser.add_argument("--tricklers", type=int, default=500)
    parser.add_argument("--trickle-runs", type=int, default=3,
                        help="wrk runs alone and beside the tricklers, taking turns")
    parser.add_argument("--replacements", type=int, default=100)
    args = parser.parse_args()
    work = os.path.abspath(args.work)
    os.makedirs(work, exist_ok=True)

    script = write_zips_script(args.data, work)

    ok = True
    for check in args.checks.split(","):
        if check == "memory":
            ok = check_memory(args, script) and ok
        elif check == "trickle":
            ok = check_trickle(args, script) and ok
        elif check == "replace":
            ok = check_replace(args, work) and ok
        else:
            parser.error("unknown check " + check)
    print("serve endurance: %s" % ("ok" if ok else "FAILED"))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
