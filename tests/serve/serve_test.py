#!/usr/bin/python3
"""qvx serve from the outside: answers against `qvx --json` for the same
question (an index with positions and one without), malformed requests, the
limits, index replacement, the OpenAPI document against the routes, and a
stop on SIGTERM. How it speaks HTTP is serve_protocol_test.py's.

usage: serve_test.py QVX INDEX WORK_DIR"""
import csv
import io
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import unittest

from serve_fixture import Server, SharedServer, wait_for

QVX, INDEX, WORK = sys.argv[1:4]

# (route, the tool's words): the same question both ways.
SAME_QUESTION = [
    ("/v1/zips/90210", ["zip", "90210"]),
    ("/v1/zips/2134", ["zip", "2134"]),
    ("/v1/zips/90210-1234", ["zip", "90210-1234"]),
    ("/v1/zips/902101234", ["zip", "902101234"]),
    ("/v1/zips/00000", ["zip", "00000"]),
    ("/v1/zips/9021x", ["zip", "9021x"]),
    ("/v1/cities?name=Beverly%20Hills&state=CA", ["city", "Beverly Hills", "CA"]),
    ("/v1/cities?name=beverly+hills&state=California", ["city", "beverly hills", "California"]),
    ("/v1/cities?name=Bevrly%20Hills&state=CA", ["city", "Bevrly Hills", "CA"]),
    ("/v1/cities?name=Springfield&state=ZZ", ["city", "Springfield", "ZZ"]),
    ("/v1/cities/states?name=Springfield", ["states-of", "Springfield"]),
    ("/v1/cities/states?name=Nowhereville", ["states-of", "Nowhereville"]),
    ("/v1/states", ["states"]),
    ("/v1/states/CA", ["state-name", "CA"]),
    ("/v1/states/ZZ", ["state-name", "ZZ"]),
    ("/v1/states/New%20York", ["state-code", "New York"]),
    ("/v1/states/Atlantis", ["state-code", "Atlantis"]),
    ("/v1/states/RI/zips", ["state", "RI"]),
    ("/v1/states/Rhode%20Island/cities", ["cities", "Rhode Island"]),
    ("/v1/states/XX/zips", ["state", "XX"]),
    # Position, county and other names come with a ZIP code when the index has them.
    ("/v1/zips/01237", ["zip", "01237"]),
    ("/v1/distance?from=90210&to=10001", ["distance", "90210", "10001"]),
    ("/v1/distance?from=90210&to=10001&unit=km", ["distance", "90210", "10001", "--km"]),
    ("/v1/distance?from=90210&to=00000", ["distance", "90210", "00000"]),
    ("/v1/distance?from=9021x&to=10001", ["distance", "9021x", "10001"]),
    ("/v1/near?zip=90210&radius=3", ["near", "90210", "--radius", "3"]),
    ("/v1/near?zip=2134&radius=0.5&unit=mi", ["near", "2134", "--radius", "0.5"]),
    ("/v1/near?lat=34.09&lon=-118.41&radius=2&unit=km",
     ["near", "--point", "34.09,-118.41", "--radius", "2", "--km"]),
    ("/v1/near?zip=00000&radius=3", ["near", "00000", "--radius", "3"]),
    ("/v1/near?lat=95&lon=0&radius=3", ["near", "--point", "95,0", "--radius", "3"]),
    ("/v1/nearest?lat=34.09&lon=-118.41&k=5", ["nearest", "34.09,-118.41", "-k", "5"]),
    ("/v1/nearest?lat=40.75&lon=-73.99&unit=km", ["nearest", "40.75,-73.99", "--km"]),
    ("/v1/nearest?lat=abc&lon=-73.99", ["nearest", "abc,-73.99"]),
    ("/v1/zips/90210/county", ["county", "90210"]),
    ("/v1/zips/00000/county", ["county", "00000"]),
    ("/v1/states/CA/counties/Los%20Angeles/zips", ["county-zips", "CA", "Los Angeles"]),
    ("/v1/states/California/counties/037/zips", ["county-zips", "California", "037"]),
    ("/v1/states/CA/counties/Nowhere/zips", ["county-zips", "CA", "Nowhere"]),
]

STATUS_OF_EXIT = {0: 200, 1: 404, 2: 400}

# Requests that are wrong in form: each a 4xx with a JSON error.
MALFORMED = [
    ("GET", "/v1/cities?name=Boston", None, 400),
    ("GET", "/v1/cities?state=MA", None, 400),
    ("GET", "/v1/cities/states", None, 400),
    ("GET", "/v1/suggest", None, 400),
    ("GET", "/v1/suggest?q=bos&limit=0", None, 400),
    ("GET", "/v1/suggest?q=bos&limit=lots", None, 400),
    ("GET", "/v1/suggest?q=bos&limit=1000", None, 400),
    ("GET", "/v1/nothing", None, 404),
    ("GET", "/v1/zips/", None, 404),
    ("GET", "/v1/zips/90210/extra", None, 404),
    ("DELETE", "/v1/states", None, 405),
    ("GET", "/v1/check", None, 405),
    ("GET", "/v1/distance?from=90210", None, 400),
    ("GET", "/v1/distance?from=90210&to=10001&unit=ft", None, 400),
    ("GET", "/v1/near?zip=90210", None, 400),
    ("GET", "/v1/near?zip=90210&radius=500.01", None, 400),
    ("GET", "/v1/near?zip=90210&radius=801&unit=km", None, 400),
    ("GET", "/v1/near?zip=90210&radius=-1", None, 400),
    ("GET", "/v1/near?zip=90210&radius=nan", None, 400),
    ("GET", "/v1/near?zip=90210&radius=1e400", None, 400),
    ("GET", "/v1/near?zip=90210&radius=3mi", None, 400),
    ("GET", "/v1/near?radius=3", None, 400),
    ("GET", "/v1/near?zip=90210&lat=34&lon=-118&radius=3", None, 400),
    ("GET", "/v1/near?lat=34&radius=3", None, 400),
    ("GET", "/v1/nearest?lat=34&lon=-118&k=0", None, 400),
    ("GET", "/v1/nearest?lat=34&lon=-118&k=1001", None, 400),
    ("GET", "/v1/nearest?lat=34&lon=-118&k=-1", None, 400),
    ("GET", "/v1/nearest?lat=34&lon=-118&k=2x", None, 400),
    ("GET", "/v1/nearest?lat=34", None, 400),
    ("GET", "/v1/states/CA/counties/%20/zips", None, 400),
    ("POST", "/v1/zips/90210", b"x", 405),
    ("POST", "/v1/check", b'{"zip": "90210"}\nnot json\n', 400),
    ("POST", "/v1/check", b"[1, 2]\n", 400),
    ("POST", "/v1/check", b"name,age\nbob,3\n", 400),
    ("POST", "/v1/check?format=xml", b"zip,city,state\n90210,Beverly Hills,CA\n", 400),
]

CHECK_LIST = (b"zip,city,state,name\n"
              b"90210,Beverly Hills,CA,right\n"
              b"90210,Bevrly Hills,CA,misspelled\n"
              b"02134,Boston,NY,wrong state\n"
              b"99999,Nowhere,ZZ,unknown\n"
              b"90210,Beverly Hills\n"
              b"63101,St Louis,MO,\"a, quoted\"\"name\"\n")


def tool(*words, stdin=None):
    done = subprocess.run([QVX, "--index", INDEX, "--json", *words], input=stdin,
                          capture_output=True, timeout=60)
    return done.returncode, done.stdout


def tool_check(*options, stdin):
    # The service names the list it checks "request" where the tool, reading
    # standard input, says so.
    done = subprocess.run([QVX, "--index", INDEX, "check", *options], input=stdin,
                          capture_output=True, timeout=60)
    return done.stdout.replace(b'"file":"standard input"', b'"file":"request"')


class Answers(SharedServer):
    def test_same_answer_as_the_tool(self):
        for route, words in SAME_QUESTION:
            with self.subTest(route=route):
                exit_status, out = tool(*words)
                expected = json.loads(out)
                status, body = self.server.get_json(route)
                self.assertEqual(status, STATUS_OF_EXIT[exit_status])
                extra = {k: body.pop(k) for k in ("error",) if k in body}
                self.assertEqual(list(body.items()), list(expected.items()))
                if status != 200:
                    self.assertTrue(extra.get("error"))

    def test_geographic_bounds_are_inclusive(self):
        status, body = self.server.get_json("/v1/near?zip=90210&radius=500")
        self.assertEqual(status, 200)
        self.assertGreater(len(body["zips"]), 1000)
        status, body = self.server.get_json("/v1/near?zip=90210&radius=800&unit=km")
        self.assertEqual(status, 200)
        status, body = self.server.get_json("/v1/nearest?lat=34.09&lon=-118.41&k=1000")
        self.assertEqual(status, 200)
        self.assertEqual(len(body["zips"]), 1000)

    def test_not_found_names_what_and_suggests(self):
        status, body = self.server.get_json("/v1/cities?name=Bevrly%20Hills&state=CA")
        self.assertEqual(status, 404)
        self.assertIn("BEVRLY HILLS, CA", body["error"])
        self.assertIn("BEVERLY HILLS, CA", body["did_you_mean"])
        self.assertGreater(body["result"], 100)  # the library's code, with its description
        self.assertTrue(body["reason"])

    def test_check_matches_the_tool(self):
        cases = [("", ["--json"]), ("?format=csv", []), ("?format=csv&fix=1", ["--fix"]),
                 ("?only_problems=1", ["--json", "--only-problems"])]
        for query, options in cases:
            with self.subTest(query=query):
                status, headers, body = self.server.request("POST", "/v1/check" + query, CHECK_LIST,
                                                            {"Content-Type": "text/csv"})
                self.assertEqual(status, 200)
                self.assertEqual(body, tool_check(*options, stdin=CHECK_LIST))

    def test_check_reads_ndjson_in_row_order(self):
        # The same rows as NDJSON: the tool's verdicts on the CSV, lines counted in the NDJSON.
        # (Rows of every column only: an NDJSON object has no "too few fields".)
        full = b"".join(line for line in CHECK_LIST.splitlines(keepends=True) if line.count(b",") >= 3)
        rows = list(csv.DictReader(io.StringIO(full.decode())))
        body = "".join(json.dumps(r) + "\n" for r in rows).encode()
        status, _, answer = self.server.request("POST", "/v1/check", body,
                                                {"Content-Type": "application/x-ndjson"})
        self.assertEqual(status, 200)
        got = [json.loads(line) for line in answer.decode().splitlines()]
        expected = [json.loads(line) for line in tool_check("--json", stdin=full).splitlines()]
        self.assertEqual([g["line"] for g in got], list(range(1, len(rows) + 1)))
        for g, e in zip(got, expected):
            g.pop("line"), e.pop("line")
            self.assertEqual(g, e)
        self.assertEqual(len(got), len(expected))

    def test_suggest(self):
        status, body = self.server.get_json("/v1/suggest?q=beverly%20h&limit=5")
        self.assertEqual(status, 200)
        self.assertEqual(body["cities"][0], "BEVERLY HILLS")
        # Prefix matches first, in byte order; near names after them.
        starts = [c.startswith("BEVERLY H") for c in body["cities"]]
        self.assertEqual(starts, sorted(starts, reverse=True))
        prefixed = [c for c in body["cities"] if c.startswith("BEVERLY H")]
        self.assertEqual(prefixed, sorted(prefixed))
        status, body = self.server.get_json("/v1/suggest?q=Bevrly%20Hills&state=CA")
        self.assertIn("BEVERLY HILLS", body["cities"])
        status, body = self.server.get_json("/v1/suggest?q=spring&state=IL&limit=3")
        self.assertEqual(len(body["cities"]), 3)
        self.assertEqual(body["cities"], sorted(body["cities"]))
        status, body = self.server.get_json("/v1/suggest?q=spring&state=ZZ")
        self.assertEqual(body["cities"], [])

    def test_malformed_requests_get_json_errors(self):
        for method, path, body, expected in MALFORMED:
            with self.subTest(method=method, path=path, body=body):
                status, headers, answer = self.server.request(method, path, body)
                self.assertEqual(status, expected)
                error = json.loads(answer)["error"]
                self.assertNotIn(WORK, error)
                # The tool's options mean nothing to a client of a route.
                self.assertNotRegex(error, r"--[a-z]")
        self.assertEqual(self.server.get_json("/healthz")[0], 200)

    def test_cors_only_for_the_origins_given(self):
        _, headers, _ = self.server.request("GET", "/healthz", headers={"Origin": "http://evil.example"})
        self.assertNotIn("Access-Control-Allow-Origin", headers)

    def test_page_loads_nothing_from_elsewhere(self):
        status, headers, body = self.server.request("GET", "/")
        self.assertEqual(status, 200)
        page = body.decode()
        self.assertIn("/v1/suggest", page)      # the script is in the page
        self.assertIn("ul[role=\"listbox\"]", page)  # and so is the style
        self.assertNotRegex(page, r"(src|href)=\"(https?:)?//")
        self.assertNotIn("@SCRIPT@", page)

    def test_openapi_names_every_route(self):
        # The routes this service has, each with a request that reaches it.
        routes = {
            ("get", "/v1/zips/{zip}"): "/v1/zips/90210",
            ("get", "/v1/cities"): "/v1/cities?name=Boston&state=MA",
            ("get", "/v1/cities/states"): "/v1/cities/states?name=Boston",
            ("get", "/v1/states"): "/v1/states",
            ("get", "/v1/states/{state}"): "/v1/states/MA",
            ("get", "/v1/states/{state}/zips"): "/v1/states/MA/zips",
            ("get", "/v1/states/{state}/cities"): "/v1/states/MA/cities",
            ("get", "/v1/suggest"): "/v1/suggest?q=bos",
            ("get", "/v1/zips/{zip}/county"): "/v1/zips/90210/county",
            ("get", "/v1/states/{state}/counties/{county}/zips"): "/v1/states/CA/counties/037/zips",
            ("get", "/v1/distance"): "/v1/distance?from=90210&to=10001",
            ("get", "/v1/near"): "/v1/near?zip=90210&radius=1",
            ("get", "/v1/nearest"): "/v1/nearest?lat=34.09&lon=-118.41",
            ("post", "/v1/check"): "/v1/check",
            ("get", "/healthz"): "/healthz",
            ("get", "/openapi.json"): "/openapi.json",
            ("get", "/"): "/",
        }
        status, document = self.server.get_json("/openapi.json")
        self.assertEqual(status, 200)
        self.assertTrue(document["openapi"].startswith("3."))
        documented = {(m, p) for p, ops in document["paths"].items() for m in ops}
        self.assertEqual(documented, set(routes))
        for (method, pattern), path in routes.items():
            with self.subTest(route=pattern):
                status, _, _ = self.server.request(method.upper(), path,
                                                   b"zip,city,state\n" if method == "post" else None)
                self.assertEqual(status, 200)
                operation = document["paths"][pattern][method]
                path_names = {p["name"] for p in operation.get("parameters", []) if p["in"] == "path"}
                self.assertEqual(path_names, set(part[1:-1] for part in pattern.split("/")
                                                 if part.startswith("{")))


class WithoutPositions(unittest.TestCase):
    """An index without its companion file: the geographic routes answer as
    the tool does (not found: no positions), a ZIP code comes without them."""

    def test_answers_as_the_tool(self):
        plain = os.path.join(WORK, "plain.qvx")
        shutil.copyfile(INDEX, plain)
        server = Server(QVX, plain, WORK)
        try:
            for route, words in [("/v1/near?zip=90210&radius=3", ["near", "90210", "--radius", "3"]),
                                 ("/v1/zips/90210/county", ["county", "90210"]),
                                 ("/v1/zips/90210", ["zip", "90210"])]:
                with self.subTest(route=route):
                    done = subprocess.run([QVX, "--index", plain, "--json", *words],
                                          capture_output=True, timeout=60)
                    status, body = server.get_json(route)
                    self.assertEqual(status, STATUS_OF_EXIT[done.returncode])
                    body.pop("error", None)
                    self.assertEqual(body, json.loads(done.stdout))
            status, body = server.get_json("/v1/nearest?lat=34&lon=-118")
            self.assertEqual(status, 404)
            self.assertIn("no positions in this index", body["error"])
            self.assertNotIn(WORK, json.dumps(body))  # no path of the server's
            self.assertNotIn("latitude", server.get_json("/v1/zips/90210")[1])
        finally:
            server.stop()


class Limits(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = Server(QVX, INDEX, WORK, "--max-body", "1000", "--cors", "http://ok.example")

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()

    def test_limits(self):
        # Past the 16 KB of a request head: the line alone (in the path or the
        # query), then the line with its headers; each a JSON error.
        too_long = [("/v1/zips/" + "9" * 40000, None, 414),
                    ("/v1/suggest?q=" + "b" * 17000, None, 414),
                    ("/healthz", {"X-Filler-%d" % i: "y" * 200 for i in range(200)}, 431),
                    ("/healthz", {"X-Filler": "y" * 17000}, 431)]
        for path, headers, expected in too_long:
            with self.subTest(status=expected, length=len(path)):
                status, answer_headers, body = self.server.request("GET", path, headers=headers)
                self.assertEqual(status, expected)
                self.assertEqual(answer_headers["Content-Type"], "application/json")
                self.assertIn("error", json.loads(body))
        status, _, body = self.server.request("POST", "/v1/check", b"zip,city,state\n" + b"9" * 2000)
        self.assertEqual(status, 413)
        self.assertIn("error", json.loads(body))
        # Without a length given, the cap holds as the body arrives.
        chunks = iter([b"zip,city,state\n", b"9" * 600, b"9" * 600])
        status, _, body = self.server.request("POST", "/v1/check", chunks,
                                              {"Transfer-Encoding": "chunked"}, chunked=True)
        self.assertEqual(status, 413)
        self.assertEqual(self.server.get_json("/healthz")[0], 200)

    def test_slow_client_does_not_hold_the_service(self):
        # A connection that sends half a request line and stops.
        with socket.create_connection(("127.0.0.1", self.server.port), timeout=5) as idle:
            idle.sendall(b"GET /v1/zi")
            self.assertEqual(self.server.get_json("/v1/zips/90210")[0], 200)

    def test_cors_for_an_origin_given(self):
        _, headers, _ = self.server.request("GET", "/healthz", headers={"Origin": "http://ok.example"})
        self.assertEqual(headers.get("Access-Control-Allow-Origin"), "http://ok.example")
        status, headers, _ = self.server.request("OPTIONS", "/v1/check",
                                                 headers={"Origin": "http://ok.example"})
        self.assertEqual(status, 204)


class Replacement(unittest.TestCase):
    def test_replaced_index_serves_and_broken_one_is_refused(self):
        served = os.path.join(WORK, "served.qvx")
        shutil.copyfile(INDEX, served)
        small_csv = os.path.join(WORK, "small.csv")
        with open(small_csv, "w") as out:
            out.write("zip,city,state\n90210,Testville,CA\n10001,Othertown,NY\n")
        server = Server(QVX, served, WORK)
        try:
            self.assertEqual(server.get_json("/v1/zips/90210")[1]["city"], "BEVERLY HILLS")
            subprocess.run([QVX, "build", small_csv, served + ".new", "--date", "2020-02-02", "-q"],
                           check=True, timeout=60)
            os.replace(served + ".new", served)
            self.assertTrue(wait_for(lambda: server.get_json("/healthz")[1]["data_date"] == "2020-02-02", 10))
            self.assertEqual(server.get_json("/v1/zips/90210")[1]["city"], "TESTVILLE")
            with open(served + ".bad", "wb") as bad:
                bad.write(b"not an index" * 100)
            os.replace(served + ".bad", served)
            self.assertTrue(wait_for(lambda: "refused" in server.stderr_text(), 10))
            self.assertEqual(server.get_json("/v1/zips/90210")[1]["city"], "TESTVILLE")
            # SIGHUP opens the file again at once: a good one now.
            shutil.copyfile(INDEX, served + ".new")
            os.replace(served + ".new", served)
            server.process.send_signal(signal.SIGHUP)
            self.assertTrue(wait_for(lambda: server.get_json("/v1/zips/90210")[1]["city"] == "BEVERLY HILLS", 10))
        finally:
            self.assertEqual(server.stop(), 0)


if __name__ == "__main__":
    os.makedirs(WORK, exist_ok=True)
    unittest.main(argv=[sys.argv[0], "-v"])
