"""Address checks: Index.check, check_frame, and the Dask run on a cluster."""

from __future__ import annotations

import os
import subprocess
import threading

import pytest

import qvxconv
from qvxconv import CheckResult

# Rows of the address checker's own tests, with the verdict, the start of
# the reason, the corrected ZIP code, city and state (empty for a field the
# fix leaves as it is), and the suggestion.
ROWS = [
    ("63101", "Saint Louis", "MO", "ok", "", "", "", "", ""),
    ("63101", "  saint   LOUIS ", " mo", "ok", "", "", "", "", ""),
    ("63101-1234", "SAINT LOUIS", "MO", "ok", "", "", "", "", ""),
    ("01101", "springfield", "ma", "ok", "", "", "", "", ""),
    ("63101", "St. Louis", "MO", "fixable", "city_written_differently", "", "Saint Louis", "",
     ""),
    ("76101", "Ft Worth", "TX", "fixable", "city_written_differently", "", "Fort Worth", "", ""),
    ("83814", "Coeur D Alene", "ID", "fixable", "city_written_differently", "", "Coeur D'Alene",
     "", ""),
    ("90210", "Bevrly Hils", "CA", "fixable", "city_misspelled", "", "Beverly Hills", "", ""),
    ("90210", "Bev Hills", "CA", "invalid", "city_not_in_state", "", "", "", ""),
    ("63101", "St Louis", "missouri", "fixable", "city_written_differently", "", "Saint Louis",
     "", ""),
    ("90210", "Beverly Hills", "NV", "fixable", "state_not_of_zip", "", "", "CA", ""),
    ("62701", "Springfield", "MO", "invalid", "zip_other_place: SPRINGFIELD, IL", "", "", "", ""),
    ("63101", "Chicago", "MO", "invalid",
     "city_not_in_state: the ZIP code belongs to SAINT LOUIS, MO", "", "", "", ""),
    ("99999", "Nowhere", "CA", "invalid", "zip_unknown", "", "", "", ""),
    ("63l01", "Saint Louis", "MO", "invalid", "zip_malformed", "", "", "", ""),
    ("", "Saint Louis", "MO", "invalid", "zip_missing", "", "", "", ""),
    ("63101", "Saint Louis", "Atlantis", "invalid", "state_unknown: ATLANTIS", "", "", "",
     "SAINT LOUIS, MO"),
    ("63101", "Saint Louis", " ", "fixable", "state_missing", "", "", "MO", ""),
    ("63101", "", "MO", "invalid", "city_missing", "", "", "", "SAINT LOUIS, MO"),
]


def _agrees(result: CheckResult, expected: tuple) -> bool:
    status, reason, zip_code, city, state, suggestion = expected
    return (result.status == status and result.reason.startswith(reason)
            and (result.zip_expected, result.city_expected, result.state_expected,
                 result.suggestion) == (zip_code, city, state, suggestion))


@pytest.mark.parametrize("row", ROWS, ids=[f"{r[0]}|{r[1]}|{r[2]}" for r in ROWS])
def test_verdicts_of_rows(idx, row):
    (result,) = idx.check([row[:3]])
    assert isinstance(result, CheckResult)
    assert _agrees(result, row[3:]), result


def test_rows_of_every_shape_in_small_batches(idx):
    shapes = [row[:3] if n % 3 == 0 else list(row[:3]) if n % 3 == 1
              else dict(zip(("zip", "city", "state"), row[:3])) for n, row in enumerate(ROWS)]
    results = idx.check(iter(shapes), batch_size=4)
    assert iter(results) is results  # a generator: rows are taken as they come
    results = list(results)
    assert len(results) == len(ROWS)
    assert all(_agrees(result, row[3:]) for result, row in zip(results, ROWS))


def test_missing_and_numeric_cells(idx):
    results = list(idx.check([(None, "Saint Louis", "MO"), (63101, "Saint Louis", float("nan")),
                              (501.0, "Holtsville", "NY")]))
    assert [r.reason for r in results[:2]] == ["zip_missing", "state_missing"]
    # A ZIP code column read as numbers lost its leading zeros.
    assert results[2][:3] == ("fixable", "zip_padded: read 501 as 00501", "00501")


@pytest.mark.parametrize("rows, error", [([("63101", "Saint Louis")], TypeError),
                                         (["63101,Saint Louis,MO"], TypeError),
                                         ([{"zip": "63101", "city": "X"}], KeyError)])
def test_malformed_rows(idx, rows, error):
    with pytest.raises(error):
        list(idx.check(rows))


def test_check_releases_the_gil_and_agrees_across_threads():
    rows = [row[:3] for row in ROWS] * 200
    with qvxconv.open() as index:
        expected = list(index.check(rows))
    results = {}

    def work(number):
        with qvxconv.open() as own:
            results[number] = list(own.check(rows, batch_size=512))

    threads = [threading.Thread(target=work, args=(n,)) for n in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert all(results[n] == expected for n in range(4))


def test_suggest_cities(idx):
    assert idx.suggest_cities("St. Louis", "MO") == ["SAINT LOUIS, MO"]
    assert idx.suggest_cities("Xyzzy") == []


pandas = pytest.importorskip("pandas")


def _frame():
    return pandas.DataFrame([row[:3] for row in ROWS], columns=["zip", "city", "state"])


VERDICT_NAMES = ["status", "reason", "zip_expected", "city_expected", "state_expected",
                 "suggestion"]


# (the frame's own columns besides zip, city and state; the prefix of the added ones)
@pytest.mark.parametrize("own, prefix", [
    ([], "check_"),
    (["status", "line", "reason"], "check_"),  # qvx check's JSON field names are no bother
    (["Check_Status"], "check__"),  # taken whatever its letter case
    (["check_suggestion", "check__reason"], "check___"),
])
def test_check_frame_adds_the_verdict_columns_beside_the_frames_own(own, prefix):
    frame = _frame()
    for number, name in enumerate(own):
        frame[name] = [f"own {number}"] * len(frame)
    kept = frame.copy()
    checked = qvxconv.check_frame(frame)
    added = [prefix + name for name in VERDICT_NAMES]
    assert list(checked.columns) == list(frame.columns) + added
    assert qvxconv.frames.verdict_columns(frame) == added
    pandas.testing.assert_frame_equal(checked[list(frame.columns)], kept)
    pandas.testing.assert_frame_equal(frame, kept)  # the caller's frame is kept
    for (_, result), row in zip(checked[added].iterrows(), ROWS):
        assert _agrees(CheckResult(*result), row[3:])


def test_verdict_columns_are_named_as_qvx_check_names_them(tmp_path):
    tool = os.environ.get("QVX_TOOL")
    if not tool:
        pytest.skip("QVX_TOOL names no qvx tool to compare with")
    frame = _frame().assign(check_status="x", Check__Reason="y")
    frame.to_csv(tmp_path / "list.csv", index=False)
    ran = subprocess.run([tool, "check", str(tmp_path / "list.csv")], capture_output=True,
                         text=True, timeout=60, check=False)
    header = ran.stdout.splitlines()[0].split(",")
    assert header[:6] == qvxconv.frames.verdict_columns(frame)


def test_check_frame_with_other_column_names_and_an_open_index(idx):
    frame = _frame().rename(columns={"zip": "ZIP", "city": "Town"})
    checked = qvxconv.check_frame(frame, idx, zip="ZIP", city="Town")
    assert checked["check_status"].tolist() == [row[3] for row in ROWS]
    with pytest.raises(KeyError):
        qvxconv.check_frame(frame)


def test_dask_on_a_local_cluster_agrees_with_one_process(tmp_path):
    dd = pytest.importorskip("dask.dataframe")
    distributed = pytest.importorskip("dask.distributed")
    import qvxconv.dask

    rows = [row[:3] for row in ROWS] * 40
    for part in range(4):
        pandas.DataFrame(rows[part::4], columns=["zip", "city", "state"]).to_csv(
            tmp_path / f"part-{part}.csv", index=False)
    expected = qvxconv.check_frame(
        pandas.concat([pandas.read_csv(tmp_path / f"part-{part}.csv", dtype=str,
                                       keep_default_na=False) for part in range(4)],
                      ignore_index=True))

    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None, local_directory=tmp_path / "dask",
                                  silence_logs=50) as cluster, \
            distributed.Client(cluster) as client:
        frame = dd.read_csv(str(tmp_path / "part-*.csv"), dtype=str, keep_default_na=False,
                            blocksize=None)
        assert frame.npartitions == 4
        checked = qvxconv.dask.check(frame).compute().reset_index(drop=True)
        opened = client.run(qvxconv.dask.opened_indexes)

    pandas.testing.assert_frame_equal(checked, expected)
    # Each worker opened the index once, whatever the number of partitions it checked.
    assert len(opened) == 2 and all(count <= 1 for count in opened.values())
    assert sum(opened.values()) >= 1


def test_letter_case_is_the_whole_lists_across_batches(tmp_path):
    # More title-case cities than upper-case ones overall, but a second batch
    # of upper case only: the fixed city at its end takes the list's title
    # case, as qvx check writes it, whatever the batch size.
    rows = ([("10001", "New York", "NY")] * 9000 + [("10001", "NEW YORK", "NY")] * 5000
            + [("63101", "St. Louis", "MO")])
    with qvxconv.open() as index:
        for batch_size in (8192, 1000, len(rows)):
            last = list(index.check(rows, batch_size=batch_size))[-1]
            assert (last.status, last.city_expected) == ("fixable", "Saint Louis"), batch_size
        ours = [tuple(result) for result in index.check(rows)]
    tool = os.environ.get("QVX_TOOL")
    if not tool:
        pytest.skip("QVX_TOOL names no qvx tool to compare with")
    pandas.DataFrame(rows, columns=["zip", "city", "state"]).to_csv(tmp_path / "list.csv",
                                                                    index=False)
    ran = subprocess.run([tool, "check", "--index", str(qvxconv.default_index_path()),
                          str(tmp_path / "list.csv")], capture_output=True, text=True,
                         timeout=120, check=False)
    import csv
    import io

    theirs = [tuple(row[name] for name in qvxconv.frames.verdict_columns(
        pandas.DataFrame(columns=["zip", "city", "state"])))
        for row in csv.DictReader(io.StringIO(ran.stdout))]
    assert ours == theirs
