#!/usr/bin/python3
"""How qvx serve speaks HTTP, from the outside: long check answers streamed
in row order, cut short when the list fails late, and read slowly without
holding a converter; requests broken below the level of a route, sent as raw
bytes; every curl example of the README's web service section.

usage: serve_protocol_test.py QVX INDEX WORK_DIR"""
import http.client
import json
import os
import re
import shlex
import signal
import socket
import subprocess
import sys
import unittest

from serve_fixture import Server, SharedServer
from serve_test import CHECK_LIST, INDEX, QVX, WORK, tool_check


class StreamedCheck(SharedServer):
    def test_long_check_streams_in_row_order(self):
        # Long enough for many parts: streamed (chunked), equal to the tool's answer.
        rows = CHECK_LIST.splitlines(keepends=True)
        body = rows[0] + b"".join(rows[1 + i % (len(rows) - 1)].replace(b",CA,", b",CA,%d" % i, 1)
                                  for i in range(5000))
        for query, options in [("", ["--json"]), ("?format=csv&fix=1", ["--fix"])]:
            with self.subTest(query=query):
                status, headers, answer = self.server.request("POST", "/v1/check" + query, body)
                self.assertEqual(status, 200)
                self.assertEqual(headers.get("Transfer-Encoding"), "chunked")
                self.assertEqual(answer, tool_check(*options, stdin=body))

    def test_check_that_fails_late_is_cut_short(self):
        # A line that runs on past what a table may have: near the start a 400,
        # after the first part a cut answer.
        good = b"90210,Beverly Hills,CA\n" * 5000
        endless = b"9" * (1 << 21)
        status, _, answer = self.server.request("POST", "/v1/check",
                                                b"zip,city,state\n90210,x,CA\n" + endless)
        self.assertEqual(status, 400)
        self.assertIn("line 3", json.loads(answer)["error"])
        connection = http.client.HTTPConnection("127.0.0.1", self.server.port, timeout=30)
        try:
            connection.request("POST", "/v1/check", b"zip,city,state\n" + good + endless)
            response = connection.getresponse()
            self.assertEqual(response.status, 200)
            with self.assertRaises(http.client.IncompleteRead):
                response.read()
        finally:
            connection.close()
        self.assertEqual(self.server.get_json("/healthz")[0], 200)

    def test_slow_reader_of_a_check_holds_no_converter(self):
        # Two converters; three answers left unread hold none of them.
        body = b"zip,city,state\n" + b"90210,Beverly Hills,CA\n" * 30000
        stalled = []
        try:
            for _ in range(3):
                connection = http.client.HTTPConnection("127.0.0.1", self.server.port, timeout=30)
                connection.request("POST", "/v1/check", body)
                response = connection.getresponse()
                self.assertEqual(response.status, 200)
                response.read(100)
                stalled.append(connection)
            for _ in range(5):
                self.assertEqual(self.server.get_json("/v1/zips/90210")[0], 200)
        finally:
            for connection in stalled:
                connection.close()


class StoppingAndLogging(unittest.TestCase):
    """A server of its own, stopped by the test."""

    def test_stop_lets_a_streamed_check_finish(self):
        body = b"zip,city,state\n" + b"90210,Beverly Hills,CA\n" * 20000
        server = Server(QVX, INDEX, WORK)
        try:
            connection = http.client.HTTPConnection("127.0.0.1", server.port, timeout=30)
            connection.request("POST", "/v1/check", body)
            response = connection.getresponse()
            first = response.read(100)  # the answer has begun
            server.process.send_signal(signal.SIGTERM)
            answer = first + response.read()  # IncompleteRead if cut at the stop
            connection.close()
            self.assertEqual(server.process.wait(timeout=20), 0)
        finally:
            server.stop()
        self.assertEqual(answer.count(b"\"status\":\"ok\""), 20000)

    def test_access_log_has_a_line_per_request_with_its_bytes(self):
        log_path = os.path.join(WORK, "access.log")
        if os.path.exists(log_path):
            os.remove(log_path)
        server = Server(QVX, INDEX, WORK, "--access-log", log_path)
        try:
            sizes = [len(server.request("GET", "/v1/zips/90210")[2]),
                     len(server.request("GET", "/v1/zips/%0A2000-01-01T00:00:00Z%20GET%20/x")[2]),
                     len(server.request("POST", "/v1/check", CHECK_LIST * 1)[2]),
                     len(server.request("POST", "/v1/check", b"zip,city,state\n" +
                                        b"90210,Beverly Hills,CA\n" * 5000)[2])]
        finally:
            server.stop()
        with open(log_path) as log:
            lines = log.read().splitlines()
        # The forged line is not a line, and its spaces do not shift the fields.
        self.assertEqual(len(lines), 4, lines)
        pattern = re.compile(r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ (GET|POST) (\S+) (\d{3}) "
                             r"(\d+) \d+\.\d{3}ms$")
        fields = [pattern.match(line) for line in lines]
        self.assertTrue(all(fields), lines)
        self.assertEqual([int(f.group(3)) for f in fields], [200, 404, 200, 200])
        self.assertEqual([int(f.group(4)) for f in fields], sizes)
        self.assertEqual(fields[1].group(2), "/v1/zips/%0A2000-01-01T00:00:00Z%20GET%20/x")


# Requests broken below the level of a route, sent as raw bytes: (request,
# expected status). Each is answered with a JSON error.
RAW_MALFORMED = [
    (b"GET /v1/zips/%zz HTTP/1.1\r\nHost: x\r\n\r\n", 400),
    (b"GET /v1/zips/%00 HTTP/1.1\r\nHost: x\r\n\r\n", 400),
    (b"GET /v1/cities?name=%&state=%C0 HTTP/1.1\r\nHost: x\r\n\r\n", 400),
    (b"GET v1/states HTTP/1.1\r\nHost: x\r\n\r\n", 400),
    (b"GET * HTTP/1.1\r\nHost: x\r\n\r\n", 400),
    (b"GET http://x/v1/states HTTP/1.1\r\nHost: x\r\n\r\n", 400),
    (b"BREW /v1/states HTTP/1.1\r\nHost: x\r\n\r\n", 405),
    (b"GET /v1/states/%2F/zips HTTP/1.1\r\nHost: x\r\n\r\n", 404),
    (b"POST /v1/check HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n"
     b"Content-Type: application/x-ndjson\r\n\r\n{\"a\":", 400),
    (b"POST /v1/check HTTP/1.1\r\nHost: x\r\nContent-Length: 4\r\n\r\n\xff\xfe\x00\x01", 400),
]

# Requests the HTTP library itself refuses before the service sees them: a
# 4xx or 5xx answer in its own words, or the connection closed; never a hang.
RAW_REFUSED_BY_THE_LIBRARY = [
    b"GET /v1/states HTTP/9.9\r\nHost: x\r\n\r\n",
    b"GET /v1/states HTTP/1.1\r\nHost: x\r\nno colon here\r\n\r\n",
    b"POST /v1/check HTTP/1.1\r\nHost: x\r\nContent-Length: abc\r\n\r\n",
    b"POST /v1/check HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n0\r\n\r\n",
    b"GARBAGE\r\n\r\n",
    b"\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n",
]


def raw_exchange(port, request):
    """Sends request and reads until the answer's body is whole or the
    connection closes: (status line, head, body)."""
    with socket.create_connection(("127.0.0.1", port), timeout=10) as connection:
        connection.sendall(request)
        data = b""
        while True:
            chunk = connection.recv(65536)
            if not chunk:
                break
            data += chunk
            head, _, body = data.partition(b"\r\n\r\n")
            length = re.search(rb"(?im)^content-length: *(\d+)", head)
            if length and len(body) >= int(length.group(1)):
                break
    head, _, body = data.partition(b"\r\n\r\n")
    return head.split(b"\r\n")[0], head, body


class RawRequests(SharedServer):
    def test_malformed_requests_get_json_errors(self):
        for request, expected in RAW_MALFORMED:
            with self.subTest(request=request):
                status_line, head, body = raw_exchange(self.server.port, request)
                self.assertEqual(int(status_line.split()[1]), expected, status_line)
                self.assertIn(b"application/json", head)
                self.assertIsInstance(json.loads(body)["error"], str)

    def test_library_refusals_end_without_a_hang(self):
        for request in RAW_REFUSED_BY_THE_LIBRARY:
            with self.subTest(request=request):
                status_line, _, _ = raw_exchange(self.server.port, request)
                if status_line:
                    self.assertGreaterEqual(int(status_line.split()[1]), 400)
        self.assertEqual(self.server.get_json("/healthz")[0], 200)


class ReadmeExamples(unittest.TestCase):
    """Every curl example of the README's web service section, run as written
    against a test server (its port in place of 8080)."""

    def test_every_curl_example_answers(self):
        readme = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "README.md")
        with open(readme) as text:
            section = text.read().split("## The web service", 1)[1].split("\n## ", 1)[0]
        examples = re.findall(r"`(curl [^`]+)`", section)
        self.assertGreater(len(examples), 10)
        folder = os.path.join(WORK, "readme")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "list.csv"), "wb") as out:
            out.write(CHECK_LIST)
        server = Server(QVX, INDEX, WORK)
        try:
            for example in examples:
                with self.subTest(example=example):
                    words = shlex.split(example.replace("localhost:8080",
                                                        "127.0.0.1:%d" % server.port))
                    done = subprocess.run([words[0], "-sS", "--fail-with-body", "--max-time", "20",
                                           *words[1:]], cwd=folder, capture_output=True,
                                          timeout=30)
                    self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
                    self.assertTrue(done.stdout)
        finally:
            server.stop()

if __name__ == "__main__":
    os.makedirs(WORK, exist_ok=True)
    unittest.main(argv=[sys.argv[0], "-v"])
