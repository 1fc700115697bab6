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

Run by `make bench` with the in-tree build on PYTHONPATH.
"""

from __future__ import annotations

import argparse
import csv
import pathlib
import random
import sqlite3
import statistics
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


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--questions", type=int, default=200_000)
    parser.add_argument("--rounds", type=int, default=5)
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


if __name__ == "__main__":
    main()
