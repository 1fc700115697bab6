"""One ZIP code lookup from Python: qvxconv against Python's sqlite3 module and
a plain dict, all built from the bundled data, in one run.

Each backend answers the same seeded list of questions (ZIP code texts drawn
from the data, 10 % of them ZIP codes the data lacks) with the city and state,
or nothing. The answers are compared before anything is timed. A lookup
counts from the ZIP code text to the answer in Python objects:
- qvxconv: Index.lookup(text), a Place or None;
- sqlite3: the database opened read-only and immutable, a table keyed by the
  ZIP number (INTEGER PRIMARY KEY) with the indexes (state, city COLLATE
  NOCASE) and (city COLLATE NOCASE) and ANALYZE, as a competent user sets it
  up; the SELECT is prepared once and reused from the module's statement
  cache; the ZIP text is parsed with int() as for the binding;
- dict: {zip text: Place}, dict.get(text).
Times are the processor time of this process (time.process_time), medians of
several rounds, in nanoseconds per lookup; the loop overhead is in all three.

With --check-list LIST --qvx-tool QVX it also measures Index.check over the
address list of the check benchmark (written by qvx_check_bench) against
`qvx check` on the same list and index, in the same run: qvx check as a
child process from the file to its CSV output (processor time of the child),
Index.check from rows already in Python (a tuple per row) to one CheckResult
per row. Both start with a fresh index each round. Before timing, every
verdict of Index.check is compared with qvx check's output.

Run by `make bench` with the in-tree build on PYTHONPATH.
"""

from __future__ import annotations

import argparse
import csv
import os
import pathlib
import random
import resource
import sqlite3
import statistics
import subprocess
import tempfile
import time

import qvxconv
from qvxconv import Place

DATA_CSV = pathlib.Path(__file__).resolve().parents[2] / "data" / "us-zipcodes.csv"
SEED = 20261215
MISS_SHARE = 0.10


def read_places() -> list[Place]:
    with DATA_CSV.open(newline="", encoding="utf-8") as file:
        return [Place(row["zip"], row["city"].upper(), row["state"].upper())
                for row in csv.DictReader(file)]


def questions(places: list[Place], count: int) -> list[str]:
    rng = random.Random(SEED)
    known = {place.zip for place in places}
    misses = [f"{n:05d}" for n in range(100000) if f"{n:05d}" not in known]
    return [rng.choice(misses) if rng.random() < MISS_SHARE else rng.choice(places).zip
            for _ in range(count)]


def make_sqlite(places: list[Place], folder: pathlib.Path) -> sqlite3.Connection:
    path = folder / "zips.sqlite"
    db = sqlite3.connect(path)
    db.execute("CREATE TABLE zip (zip INTEGER PRIMARY KEY, city TEXT, state TEXT)")
    db.executemany("INSERT INTO zip VALUES (?, ?, ?)",
                   ((int(p.zip), p.city, p.state) for p in places))
    db.execute("CREATE INDEX zip_state_city ON zip (state, city COLLATE NOCASE)")
    db.execute("CREATE INDEX zip_city ON zip (city COLLATE NOCASE)")
    db.execute("ANALYZE")
    db.commit()
    db.close()
    return sqlite3.connect(f"file:{path}?immutable=1", uri=True, check_same_thread=False)


def time_loop(lookup, qs: list[str], rounds: int) -> float:
    """Median processor nanoseconds per lookup."""
    samples = []
    for _ in range(rounds):
        start = time.process_time_ns()
        for q in qs:
            lookup(q)
        samples.append((time.process_time_ns() - start) / len(qs))
    return statistics.median(samples)


# The columns qvx check adds, in the order of CheckResult's fields.
VERDICT_COLUMNS = ["check_status", "check_reason", "check_zip_expected", "check_city_expected",
                   "check_state_expected", "check_suggestion"]


def children_cpu_seconds() -> float:
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def run_qvx_check(tool: str, index: str, rows_file: str, out_path: str) -> float:
    """Processor seconds of one `qvx check` run, its output in out_path."""
    before = children_cpu_seconds()
    with open(out_path, "wb") as out:
        status = subprocess.run([tool, "check", "--index", index, rows_file], stdout=out,
                                stderr=subprocess.DEVNULL).returncode
    if status not in (0, 1):  # 1: some rows are not ok
        raise SystemExit(f"qvx check exited {status}")
    return children_cpu_seconds() - before


def check_figures(list_path: str, tool: str, rounds: int) -> tuple[int, float, float]:
    """(rows, qvx check rows per cpu second, Index.check rows per cpu second)."""
    with open(list_path, newline="", encoding="utf-8") as file:
        rows = [(row["zip"], row["city"], row["state"]) for row in csv.DictReader(file)]
    index_path = str(qvxconv.default_index_path())
    with tempfile.TemporaryDirectory() as folder:
        out_path = os.path.join(folder, "qvx-out.csv")
        tool_cpu = [run_qvx_check(tool, index_path, list_path, out_path) for _ in range(rounds)]
        with open(out_path, newline="", encoding="utf-8") as file:
            theirs = [tuple(row[c] for c in VERDICT_COLUMNS) for row in csv.DictReader(file)]
    # Batches of the default size: the rows are one list all the same, a fix
    # taking the letter case of the rows before it, as in qvx check.
    with qvxconv.open() as idx:
        ours = [tuple(result) for result in idx.check(rows)]
    if ours != theirs:
        differ = sum(a != b for a, b in zip(ours, theirs)) + abs(len(ours) - len(theirs))
        raise SystemExit(f"Index.check and qvx check differ on {differ} of {len(rows)} rows")
    python_cpu = []
    for _ in range(rounds):
        start = time.process_time()
        with qvxconv.open() as idx:
            for _result in idx.check(rows):
                pass
        python_cpu.append(time.process_time() - start)
    return len(rows), len(rows) / statistics.median(tool_cpu), len(rows) / statistics.median(
        python_cpu)


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--questions", type=int, default=200_000)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--check-list", help="the check benchmark's address list (CSV)")
    parser.add_argument("--qvx-tool", help="the qvx tool, for qvx check")
    parser.add_argument("--check-rounds", type=int, default=3)
    args = parser.parse_args()

    places = read_places()
    qs = questions(places, args.questions)
    by_zip = {place.zip: place for place in places}
    with tempfile.TemporaryDirectory() as folder, qvxconv.open() as idx:
        db = make_sqlite(places, pathlib.Path(folder))
        select = "SELECT city, state FROM zip WHERE zip = ?"

        def sqlite_lookup(text: str):
            return db.execute(select, (int(text),)).fetchone()

        qvx_lookup, dict_lookup = idx.lookup, by_zip.get
        for q in qs:  # the same answers everywhere, or no figures
            expected = dict_lookup(q)
            got, row = qvx_lookup(q), sqlite_lookup(q)
            assert got == expected, (q, got, expected)
            assert (row is None and expected is None) or row == tuple(expected[1:]), (q, row)

        figures = {name: time_loop(fn, qs, args.rounds) for name, fn in
                   [("qvxconv", qvx_lookup), ("sqlite3", sqlite_lookup), ("dict", dict_lookup)]}
        db.close()

    qvx, sql, mem = figures["qvxconv"], figures["sqlite3"], figures["dict"]
    print(f"\nOne ZIP code lookup from Python ({len(qs)} questions, {MISS_SHARE:.0%} misses, "
          f"processor ns per lookup, median of {args.rounds} rounds)\n")
    print("| qvxconv ns | sqlite3 ns | dict ns | qvxconv/sqlite3 (<= 0.5) | qvxconv/dict (<= 3) |")
    print("| ---: | ---: | ---: | ---: | ---: |")
    print(f"| {qvx:.1f} | {sql:.1f} | {mem:.1f} | {qvx / sql:.2f} | {qvx / mem:.2f} |")

    if args.check_list and args.qvx_tool:
        rows, tool_rate, python_rate = check_figures(args.check_list, args.qvx_tool,
                                                     args.check_rounds)
        print(f"\nAddress checks of {rows} rows (rows per processor second, median of "
              f"{args.check_rounds} rounds; verdicts identical)\n")
        print("| qvx check rows/s | Index.check rows/s | Index.check/qvx check (>= 0.5) |")
        print("| ---: | ---: | ---: |")
        print(f"| {tool_rate:.0f} | {python_rate:.0f} | {python_rate / tool_rate:.2f} |")


if __name__ == "__main__":
    main()
