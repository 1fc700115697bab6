"""Index builds from files and from rows: progress, faults, interruption."""

from __future__ import annotations

import datetime
import os
import signal
import subprocess

import pytest

import qvxconv

DATE = datetime.date(2026, 12, 15)
ROWS = [
    ("90210", "Beverly Hills", "CA"),
    ("90211", "Beverly Hills", "CA"),
    ("10001", "New York", "NY"),
    ("00501", "Holtsville", "NY"),
]


def test_build_of_the_bundled_data_is_the_default_index(tmp_path, data_csv):
    out = tmp_path / "zips.qvx"
    with qvxconv.open() as bundled:
        date = bundled.data_date
    qvxconv.build(data_csv, out, date=date)
    assert out.read_bytes() == qvxconv.default_index_path().read_bytes()


@pytest.mark.parametrize(
    "rows",
    [
        ROWS,
        [{"zip": z, "city": c, "state": s} for z, c, s in ROWS],
        (row + ("",) for row in ROWS),
        [(" 90210 ", "Beverly Hills ", "ca"), *ROWS[1:]],
    ],
    ids=["tuples", "mappings", "generator", "untrimmed"],
)
def test_build_from_rows(tmp_path, rows):
    out = tmp_path / "rows.qvx"
    qvxconv.build(rows, out, date=DATE)
    with qvxconv.open(out) as index:
        assert index.data_date == DATE
        assert index.lookup("90210") == ("90210", "BEVERLY HILLS", "CA")
        assert index.zips("beverly hills", "CA") == ["90210", "90211"]
        assert index.zips_of_state("NY") == ["00501", "10001"]
        assert index.states() == ["CA", "NY"]


def test_build_from_tab_separated_file_with_zip_state(tmp_path):
    source = tmp_path / "zips.tsv"
    source.write_text("\ufeffCity\tZIP\tstate\tzip_state\textra\n"
                      "Beverly Hills\t90210\tCA\t\tx\n"
                      "\n"
                      "Jersey City\t07097\tNJ\tNY\tx\n"
                      "New York\t10001\tNY\t\tx\n", encoding="utf-8")
    out = tmp_path / "zips.qvx"
    qvxconv.build(source, out, date=DATE)
    with qvxconv.open(out) as index:
        assert index.lookup("07097") == ("07097", "JERSEY CITY", "NY")
        assert index.cities("NJ") == ["JERSEY CITY"]


def test_default_date_is_today(tmp_path):
    qvxconv.build(ROWS, tmp_path / "today.qvx")
    with qvxconv.open(tmp_path / "today.qvx") as index:
        assert index.data_date == datetime.date.today()


def test_faulty_rows_are_all_listed(tmp_path):
    rows = [("9021", "A", "CA"), ("90210", "", "CA"), ("90211", "B", "Cal"),
            ("90212", "C", "CA", "Z"), ("90213", "D", "CA"), ("90213", "E", "CA"),
            ("90214", "F", "CA", "TX"), ("90215", "G\x00H", "CA")]
    with pytest.raises(qvxconv.InputError) as raised:
        qvxconv.build(rows, tmp_path / "faulty.qvx", date=DATE)
    assert isinstance(raised.value, ValueError) and raised.value.code == -1
    message = str(raised.value)
    for fault in ["rows:1: ZIP code '9021' is not five digits", "rows:2: empty city",
                  "rows:3: state 'Cal' is not two letters",
                  "rows:4: ZIP state 'Z' is not two letters",
                  "rows:6: ZIP code 90213 occurs again (first on line 5)",
                  "rows:7: ZIP state 'TX' is the state of no city in the input",
                  "rows:8: control byte in the city 'G\\x00H'"]:
        assert fault in message
    assert not (tmp_path / "faulty.qvx").exists()


def test_duplicate_policy_and_skip_invalid(tmp_path):
    rows = [("90210", "Beverly Hills", "CA"), ("90210", "Los Angeles", "CA"),
            ("9021", "Nowhere", "CA")]
    out = tmp_path / "policy.qvx"
    with pytest.raises(qvxconv.InputError, match="occurs again"):
        qvxconv.build(rows[:2], out, date=DATE)
    for policy, city in [("first", "BEVERLY HILLS"), ("last", "LOS ANGELES")]:
        report = qvxconv.build(rows, out, date=DATE, on_duplicate=policy, skip_invalid=True)
        assert "left out 1 row with faults, left out 1 duplicate row" in report
        with qvxconv.open(out) as index:
            assert index.lookup("90210").city == city
    with pytest.raises(ValueError, match="on_duplicate"):
        qvxconv.build(rows, out, date=DATE, on_duplicate="newest")


def test_a_build_from_a_progress_callback_is_refused(tmp_path):
    nested = []

    def progress(message: str, fraction: float) -> None:
        if not nested:
            with pytest.raises(ValueError, match="progress callback cannot start another"):
                qvxconv.build(ROWS, tmp_path / "inner.qvx", date=DATE)
            nested.append(message)

    qvxconv.build(ROWS, tmp_path / "outer.qvx", date=DATE, progress=progress)
    assert nested and (tmp_path / "outer.qvx").exists()
    assert not (tmp_path / "inner.qvx").exists()


@pytest.mark.parametrize(
    "rows, error",
    [([], ValueError), (["90210,A,CA"], TypeError), ([("90210", "A")], ValueError),
     ([("90210", 5, "CA")], TypeError)],
)
def test_malformed_sources(tmp_path, rows, error):
    with pytest.raises(error):
        qvxconv.build(rows, tmp_path / "x.qvx", date=DATE)


def test_file_without_a_required_column(tmp_path):
    source = tmp_path / "no_state.csv"
    source.write_text("zip,city\n90210,Beverly Hills\n")
    with pytest.raises(qvxconv.InputError, match="the header names no 'state' column"):
        qvxconv.build(source, tmp_path / "x.qvx", date=DATE)


def test_unwritable_output_is_an_os_error(tmp_path):
    out = tmp_path / "no such folder" / "x.qvx"
    with pytest.raises(OSError) as raised:
        qvxconv.build(ROWS, out, date=DATE)
    assert isinstance(raised.value, qvxconv.IndexWriteError)
    assert isinstance(raised.value, qvxconv.BuildError) and raised.value.code == -3


def test_progress_reports_messages_and_fractions(tmp_path, data_csv):
    reports = []
    qvxconv.build(data_csv, tmp_path / "p.qvx", date=DATE,
                  progress=lambda message, fraction: reports.append((message, fraction)))
    assert len(reports) > 3
    assert all(isinstance(m, str) and m and 0.0 <= f <= 1.0 for m, f in reports)
    messages = [m for m, _ in reports]
    assert "Storing." in messages and reports[-1][1] == 1.0


@pytest.fixture
def earlier_index(tmp_path):
    path = tmp_path / "earlier.qvx"
    qvxconv.build(ROWS, path, date=DATE)
    return path, path.read_bytes()


def _stop_after(reports: int, stop):
    count = 0

    def progress(message: str, fraction: float) -> None:
        nonlocal count
        count += 1
        if count == reports:
            stop()

    return progress


def test_ctrl_c_cancels_and_keeps_the_earlier_file(tmp_path, data_csv, earlier_index):
    path, before = earlier_index
    with pytest.raises(KeyboardInterrupt):
        qvxconv.build(data_csv, path, date=DATE,
                      progress=_stop_after(3, lambda: os.kill(os.getpid(), signal.SIGINT)))
    assert path.read_bytes() == before
    assert sorted(p.name for p in tmp_path.iterdir()) == ["earlier.qvx"]


def test_exception_of_the_progress_callback_cancels(tmp_path, data_csv, earlier_index):
    path, before = earlier_index

    def fail():
        raise RuntimeError("stop here")

    with pytest.raises(RuntimeError, match="stop here"):
        qvxconv.build(data_csv, path, date=DATE, progress=_stop_after(2, fail))
    assert path.read_bytes() == before
    assert sorted(p.name for p in tmp_path.iterdir()) == ["earlier.qvx"]


GEONAMES_ROWS = (
    "US\t90210\tBeverly Hills\tCalifornia\tCA\tLos Angeles\t037\t\t\t34.09\t-118.41\t1\n"
    "US\t10001\tNew York\tNew York\tNY\tNew York\t061\t\t\t40.75\t-73.99\t4\n"
    "US\t10001\tNew York City\tNew York\tNY\tNew York\t061\t\t\t40.75\t-73.99\t4\n"
    "US\t09001\tAPO AE\t\t\t\t\t\t\t\t\t\n"
)
CSV_ROWS = "Zip Code,Town,ST\n90211,Beverly Hills,CA\n90211,Los Angeles,CA\n9021,Nowhere,CA\n"


@pytest.mark.parametrize("options, tool_flags", [
    ({}, []),
    ({"on_duplicate": "first", "skip_invalid": True},
     ["--on-duplicate", "first", "--skip-invalid"]),
    ({"on_duplicate": "last", "skip_invalid": True}, ["--on-duplicate", "last", "--skip-invalid"]),
], ids=["refused", "first", "last"])
def test_a_build_gives_the_tools_report_and_index(tmp_path, options, tool_flags):
    tool = os.environ.get("QVX_TOOL")
    if not tool:
        pytest.skip("QVX_TOOL names no qvx tool to compare with")
    geonames = tmp_path / "US.txt"
    geonames.write_text(GEONAMES_ROWS)
    table = tmp_path / "more.csv"
    table.write_text(CSV_ROWS)
    by_tool, by_package = tmp_path / "tool.qvx", tmp_path / "package.qvx"
    ran = subprocess.run([tool, "build", str(geonames), str(table), str(by_tool),
                          "--date", "2026-12-15", *tool_flags],
                         capture_output=True, text=True, check=False)
    try:
        report = qvxconv.build([geonames, table], by_package, date=DATE, **options)
        failed = None
    except qvxconv.InputError as error:
        report, failed = str(error) + "\n", error
    assert (ran.returncode == 0) == (failed is None)
    assert report.replace("qvxconv: ", "qvx: ").replace(str(by_package), str(by_tool)) \
        == ran.stderr
    if failed is None:
        assert by_package.read_bytes() == by_tool.read_bytes()
