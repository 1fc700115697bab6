"""Starts `qvx serve` on a free loopback port and talks to it; shared by the
service's tests. Standard library only."""
import http.client
import json
import os
import re
import signal
import subprocess
import sys
import time
import unittest


class Server:
    def __init__(self, qvx, index, work, *extra):
        self.log_path = os.path.join(work, "serve-%d.log" % id(self))
        self.log = open(self.log_path, "w")
        self.process = subprocess.Popen(
            [qvx, "serve", "--index", index, "--listen", "127.0.0.1:0", "--threads", "2", *extra],
            stdout=subprocess.PIPE, stderr=self.log, text=True)
        line = self.process.stdout.readline()
        match = re.search(r"http://127\.0\.0\.1:(\d+)/ \(data of ([0-9-]+)\)", line)
        if not match:
            self.stop()
            raise AssertionError("no address in the first line: %r" % line)
        self.port = int(match.group(1))
        self.data_date = match.group(2)

    def request(self, method, path, body=None, headers=None, timeout=30, chunked=False):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout)
        try:
            connection.request(method, path, body=body, headers=headers or {}, encode_chunked=chunked)
            response = connection.getresponse()
            return response.status, dict(response.getheaders()), response.read()
        finally:
            connection.close()

    def get_json(self, path):
        status, headers, body = self.request("GET", path)
        return status, json.loads(body)

    def stderr_text(self):
        self.log.flush()
        with open(self.log_path) as log:
            return log.read()

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=15)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()
        self.process.stdout.close()
        return self.process.returncode


def wait_for(predicate, seconds):
    """Polls predicate (bounded in time); True once it holds."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(0.1)
    return predicate()


class SharedServer(unittest.TestCase):
    """Tests that share one server, of the qvx, index and work folder that
    the command line names (QVX INDEX WORK_DIR)."""

    @classmethod
    def setUpClass(cls):
        cls.server = Server(*sys.argv[1:4])

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
