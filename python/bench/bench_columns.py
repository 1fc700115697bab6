"""Whole columns of ZIP codes from pandas: Index.lookup_columns against a
pandas merge with the bundled data and against a loop of Index.lookup, in
one run; Index.distance_columns against a merge of coordinates and NumPy's
haversine; then qvxconv.dask.lookup_columns on two worker processes against
one process.

The column: ROWS ZIP code texts (a pandas Series of str, object dtype) drawn
with a fixed seed from the bundled data, 1 % of them five-digit numbers the
data lacks and 1 % malformed texts. Every method answers the city and state
of each row; the answers are compared before anything is timed.
- lookup_columns: idx.lookup_columns(series), from the Series to a DataFrame
  of two categorical columns. The index's table of ZIP codes is made by a
  first call before the rounds (it is made once per index).
- merge: frame.merge(places, on="zip", how="left"), frame holding the
  column, places the bundled data as a DataFrame (zip, city, state as str,
  the texts upper-cased as the index answers them); both prepared before
  the clock starts, so the time is the merge alone.
- loop: [lookup(text) for text in ...] with InvalidArgumentError caught,
  giving a list of Place or None (no DataFrame is made of it, which favours
  the loop). It is timed on the first LOOP_ROWS rows and scaled to ROWS.
Times are processor seconds of this process (all three run in one thread, so
this is their work, less disturbed by what else the machine runs than wall
time), median and min to max of several rounds.

Peak memory: each of lookup_columns and merge runs again in a child process
of its own, which makes the column (the same way), then measures the call
alone: tracemalloc's peak of memory allocated during the call (NumPy and
pandas arrays and Python objects are traced; the compiled table of ZIP codes,
about 1 MB of C++ memory, is not) and the process's maximum resident size.

Distances: two such columns (different seeds, so 2 % of each side is
unknown or malformed), answered by idx.distance_columns(a, b) (a float64
Series of miles, NaN where either side has no position), against the usual
pandas way: frame.merge with the bundled data's coordinates (zip, latitude,
longitude) once per side, then NumPy's haversine over the four coordinate
columns (the same mean Earth radius). The two answers are compared first
(equal NaNs, values within 1e-9 relative); both are timed from the two
columns in a frame to the column of distances, processor seconds as above.
lookup_columns is timed asking for city and state only, the columns the
merge gives.

Dask: the column split into PARTS partitions, each made on the worker that
answers it (the same seed per partition), answered there and reduced to a
count of rows with a state, on a distributed.LocalCluster of two worker
processes with one thread each, against the same partitions made, answered
and counted one after another in this process; rows per wall-clock second,
rounds of the two alternating. Making a partition (reading the bundled data,
drawing the texts) costs more than answering it.

Run by `make bench` (after bench_python.py) with the in-tree build on
PYTHONPATH; --rows and --rounds make it smaller.
"""

from __future__ import annotations

import argparse
import csv
import json
import pathlib
import resource
import statistics
import subprocess
import sys
import tempfile
import time
import tracemalloc

import numpy
import pandas

import qvxconv

DATA_CSV = pathlib.Path(__file__).resolve().parents[2] / "data" / "us-zipcodes.csv"
SEED = 20261218
UNKNOWN_SHARE = 0.01
MALFORMED_SHARE = 0.01
MALFORMED = ["9021x", "ABCDE", "", "123456", "90-210", "zip?"]
LOOP_ROWS = 200_000


EARTH_RADIUS_MILES = 6371.0088 / 1.609344  # the mean radius, as the index's distances


def read_coordinates() -> pandas.DataFrame:
    """zip, latitude, longitude of the bundled data; NaN where it gives no position."""
    frame = pandas.read_csv(DATA_CSV, dtype={"zip": str}, usecols=["zip", "latitude",
                                                                    "longitude"])
    return frame.astype({"latitude": "float64", "longitude": "float64"})


def merge_haversine(frame: pandas.DataFrame, coordinates: pandas.DataFrame) -> numpy.ndarray:
    """Miles between the ZIP codes of frame's columns a and b: coordinates
    joined by merge, then the haversine formula in NumPy."""
    side_a = coordinates.rename(columns={"zip": "a", "latitude": "lat_a", "longitude": "lon_a"})
    side_b = coordinates.rename(columns={"zip": "b", "latitude": "lat_b", "longitude": "lon_b"})
    joined = frame.merge(side_a, on="a", how="left").merge(side_b, on="b", how="left")
    lat_a, lon_a, lat_b, lon_b = (numpy.radians(joined[name].to_numpy())
                                  for name in ("lat_a", "lon_a", "lat_b", "lon_b"))
    half = (numpy.sin((lat_b - lat_a) / 2) ** 2
            + numpy.cos(lat_a) * numpy.cos(lat_b) * numpy.sin((lon_b - lon_a) / 2) ** 2)
    return 2 * EARTH_RADIUS_MILES * numpy.arcsin(numpy.sqrt(numpy.minimum(half, 1.0)))


def distance_figures(args: argparse.Namespace) -> None:
    places = read_places()
    coordinates = read_coordinates()
    frame = pandas.DataFrame({"a": zip_column(places, args.rows),
                              "b": zip_column(places, args.rows, SEED + 1)})
    with qvxconv.open() as idx:
        ours_answer = idx.distance_columns(frame["a"], frame["b"]).to_numpy()  # makes the table
        theirs_answer = merge_haversine(frame, coordinates)
        if not numpy.array_equal(numpy.isnan(ours_answer), numpy.isnan(theirs_answer)) or \
                not numpy.allclose(ours_answer, theirs_answer, rtol=1e-9, atol=1e-9,
                                   equal_nan=True):
            raise SystemExit("distance_columns and merge with haversine differ")
        missing = float(numpy.isnan(ours_answer).mean())
        ours = timed(lambda: idx.distance_columns(frame["a"], frame["b"]), args.rounds)
    theirs = timed(lambda: merge_haversine(frame, coordinates), args.rounds)
    mid = statistics.median
    print(f"\nDistances between two columns of {args.rows:,} ZIP codes ({missing:.1%} of the "
          f"answers NaN; processor seconds, median (min to max) of {args.rounds} rounds)\n")
    print("| distance_columns s | merge + NumPy haversine s | ratio (<= 0.5) |")
    print("| ---: | ---: | ---: |")
    print(f"| {spread(ours)} | {spread(theirs)} | {mid(ours) / mid(theirs):.3f} |")


def read_places() -> pandas.DataFrame:
    with DATA_CSV.open(newline="", encoding="utf-8") as file:
        rows = [(r["zip"], r["city"].upper(), r["state"].upper()) for r in csv.DictReader(file)]
    return pandas.DataFrame(rows, columns=["zip", "city", "state"])


def zip_column(places: pandas.DataFrame, rows: int, seed: int = SEED) -> pandas.Series:
    """rows texts, each a str shared with other rows of the same text."""
    known = places["zip"].to_numpy(dtype=object)
    held = set(known)
    unknown = numpy.array([f"{n:05d}" for n in range(100000) if f"{n:05d}" not in held],
                          dtype=object)
    rng = numpy.random.default_rng(seed)
    draw = rng.random(rows)
    column = known[rng.integers(0, len(known), rows)]
    is_unknown = draw < UNKNOWN_SHARE
    column[is_unknown] = unknown[rng.integers(0, len(unknown), int(is_unknown.sum()))]
    is_malformed = (draw >= UNKNOWN_SHARE) & (draw < UNKNOWN_SHARE + MALFORMED_SHARE)
    column[is_malformed] = numpy.array(MALFORMED, dtype=object)[
        rng.integers(0, len(MALFORMED), int(is_malformed.sum()))]
    return pandas.Series(column, name="zip")


def loop_lookup(idx: qvxconv.Index, texts) -> list:
    lookup, answers = idx.lookup, []
    for text in texts:
        try:
            answers.append(lookup(text))
        except qvxconv.InvalidArgumentError:
            answers.append(None)
    return answers


def same_answers(columns: pandas.DataFrame, merged: pandas.DataFrame, loop: list) -> None:
    """Raises SystemExit unless the three methods gave the same answers;
    a missing answer is "" here."""
    ours = columns[["city", "state"]].astype(object).fillna("").reset_index(drop=True)
    theirs = merged[["city", "state"]].astype(object).fillna("").reset_index(drop=True)
    if not ours.equals(theirs):
        raise SystemExit("lookup_columns and merge differ")
    expected = [("", "") if p is None else (p.city, p.state) for p in loop]
    if list(zip(ours["city"][:len(loop)], ours["state"][:len(loop)])) != expected:
        raise SystemExit("lookup_columns and the loop of lookup differ")


def timed(work, rounds: int, clock=time.process_time) -> list[float]:
    samples = []
    for _ in range(rounds):
        start = clock()
        work()
        samples.append(clock() - start)
    return samples


def spread(samples: list[float], scale: float = 1.0) -> str:
    low, mid, high = (min(samples) * scale, statistics.median(samples) * scale,
                      max(samples) * scale)
    return f"{mid:.3f} ({low:.3f} to {high:.3f})"


def memory_child(method: str, rows: int) -> None:
    """In a child process: the peaks of one call, as JSON on stdout."""
    places = read_places()
    series = zip_column(places, rows)
    idx = qvxconv.open()
    frame = series.to_frame()
    with open("/proc/self/statm") as statm:
        rss_before = int(statm.read().split()[1]) * resource.getpagesize()
    tracemalloc.start()
    if method == "columns":
        answer = idx.lookup_columns(series, ["city", "state"])
    else:
        answer = frame.merge(places, on="zip", how="left")
    _, peak = tracemalloc.get_traced_memory()
    tracemalloc.stop()
    del answer
    max_rss = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024
    print(json.dumps({"traced_peak": peak, "max_rss": max_rss, "rss_before": rss_before}))


def memory_figures(rows: int) -> dict[str, dict[str, int]]:
    figures = {}
    for method in ("columns", "merge"):
        out = subprocess.run([sys.executable, __file__, "--memory-child", method, "--rows",
                              str(rows)], check=True, capture_output=True, text=True).stdout
        figures[method] = json.loads(out)
    return figures


# The Dask part: partitions made where they are answered.
def _partition_state_count(part: int, rows: int, path: str | None) -> int:
    import qvxconv.dask as qdask

    series = zip_column(read_places(), rows, SEED + part)
    index = qdask._index_of_this_process(path)
    return int(index.lookup_columns(series, ["city", "state"])["state"].count())


def dask_figures(rows: int, parts: int, rounds: int) -> tuple[list[float], list[float], int]:
    import dask
    import dask.dataframe as dd
    import distributed

    import qvxconv.dask as qdask

    size = rows // parts

    def one_process() -> int:
        return sum(_partition_state_count(part, size, None) for part in range(parts))

    def make(part: int) -> pandas.Series:
        return zip_column(read_places(), size, SEED + part)

    with tempfile.TemporaryDirectory() as folder, \
            distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                     dashboard_address=None, local_directory=folder,
                                     silence_logs=50) as cluster, \
            distributed.Client(cluster):
        meta = pandas.Series([], dtype=object, name="zip")

        def on_cluster() -> int:
            # New keys each round (pure=False): no round reuses another's partitions.
            frame = dd.from_delayed(
                [dask.delayed(make, pure=False)(part) for part in range(parts)], meta=meta)
            return int(qdask.lookup_columns(frame, columns=["city", "state"])["state"]
                       .count().compute())

        expected = one_process()
        if on_cluster() != expected:
            raise SystemExit("the Dask answer differs from one process")
        # Rounds alternate, so that both see much the same load from elsewhere.
        single_times, cluster_times = [], []
        for _ in range(rounds):
            single_times += timed(one_process, 1, time.perf_counter)
            cluster_times += timed(on_cluster, 1, time.perf_counter)
    return single_times, cluster_times, size * parts


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rows", type=int, default=10_000_000)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--dask-parts", type=int, default=8)
    parser.add_argument("--memory-child", choices=["columns", "merge"], help=argparse.SUPPRESS)
    parser.add_argument("--dask-only", action="store_true", help="only the Dask figures")
    args = parser.parse_args()
    if args.memory_child:
        return memory_child(args.memory_child, args.rows)
    if not args.dask_only:
        columns_figures(args)
        distance_figures(args)
    dask_table(args)


def columns_figures(args: argparse.Namespace) -> None:

    places = read_places()
    series = zip_column(places, args.rows)
    frame = series.to_frame()
    loop_rows = min(LOOP_ROWS, args.rows)
    with qvxconv.open() as idx:
        columns = idx.lookup_columns(series)  # also makes the table
        same_answers(columns, frame.merge(places, on="zip", how="left"),
                     loop_lookup(idx, series.iloc[:loop_rows]))
        del columns
        ours = timed(lambda: idx.lookup_columns(series, ["city", "state"]), args.rounds)
        merge = timed(lambda: frame.merge(places, on="zip", how="left"), args.rounds)
        texts = series.iloc[:loop_rows].tolist()
        loop = timed(lambda: loop_lookup(idx, texts), args.rounds)
    scale = args.rows / loop_rows
    mid = statistics.median
    print(f"\nColumns of {args.rows:,} ZIP codes ({UNKNOWN_SHARE:.0%} unknown, "
          f"{MALFORMED_SHARE:.0%} malformed; processor seconds, median (min to max) of "
          f"{args.rounds} rounds; the loop timed on {loop_rows:,} rows and scaled "
          f"x{scale:g})\n")
    print("| lookup_columns s | merge s | loop of lookup s | columns/merge (<= 0.3) "
          "| columns/loop (<= 0.05) |")
    print("| ---: | ---: | ---: | ---: | ---: |")
    print(f"| {spread(ours)} | {spread(merge)} | {spread(loop, scale)} | "
          f"{mid(ours) / mid(merge):.3f} | {mid(ours) / (mid(loop) * scale):.4f} |")

    memory = memory_figures(args.rows)
    mb = 1 << 20
    print(f"\nPeak memory of one call on {args.rows:,} rows (child processes; traced: "
          "the peak of allocations during the call; RSS: the process's resident size "
          "before the call, column made, and its maximum over the whole run)\n")
    print("| method | traced peak MB | RSS before MB | max RSS MB |")
    print("| --- | ---: | ---: | ---: |")
    for method, name in (("columns", "lookup_columns"), ("merge", "merge")):
        print(f"| {name} | {memory[method]['traced_peak'] / mb:.1f} | "
              f"{memory[method]['rss_before'] / mb:.1f} | {memory[method]['max_rss'] / mb:.1f} |")


def dask_table(args: argparse.Namespace) -> None:
    mid = statistics.median
    single, cluster, rows = dask_figures(args.rows, args.dask_parts, args.rounds)
    print(f"\nDask: {rows:,} rows in {args.dask_parts} partitions made (each reading the "
          "bundled data to draw from), answered and counted where they are; rows per wall "
          "second, median (min to max)\n")
    print("| one process rows/s | LocalCluster 2 workers rows/s | ratio |")
    print("| ---: | ---: | ---: |")
    rates = [rows / t for t in single], [rows / t for t in cluster]
    print(f"| {mid(rates[0]):,.0f} ({min(rates[0]):,.0f} to {max(rates[0]):,.0f}) | "
          f"{mid(rates[1]):,.0f} ({min(rates[1]):,.0f} to {max(rates[1]):,.0f}) | "
          f"{mid(rates[1]) / mid(rates[0]):.2f} |")


if __name__ == "__main__":
    main()
