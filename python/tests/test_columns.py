"""Index.lookup_columns against Index.lookup, row by row, for every input form
it takes, and qvxconv.dask.lookup_columns against one process."""

from __future__ import annotations

import math

import pytest

import qvxconv

numpy = pytest.importorskip("numpy")
pandas = pytest.importorskip("pandas")

# Known, unknown, short, ZIP+4 in each spelling, white space, malformed texts
# (letters, signs, wrong lengths, a NUL, a character beyond ASCII) and
# missing values.
TEXTS = ["90210", "00501", "501", "99999", "00000", "90210-1234", "90210 1234", "902101234",
         " 63101\t", "9021", "902100", "90210-123", "90210--1234", "-501", "+501", "9O210",
         "", "   ", "90210\x00", "９０２１０", "ZIP", "12345678901234567890"]
MISSING = [None, math.nan, pandas.NA]
INTEGERS = [90210, 501, 0, 99999, 902101234, -90210, 123456, 10**30]


def answer_of(idx, cell):
    """(city, state) as Index.lookup gives it, (None, None) for no place."""
    if cell is None or cell is pandas.NA or (isinstance(cell, float) and math.isnan(cell)):
        return (None, None)
    text = str(int(cell)) if isinstance(cell, (int, float)) else cell
    try:
        place = idx.lookup(text)
    except ValueError:  # malformed: InvalidArgumentError, or a NUL inside
        return (None, None)
    return (None, None) if place is None else (place.city, place.state)


def answers_in(frame):
    return [(None if pandas.isna(city) else city, None if pandas.isna(state) else state)
            for city, state in zip(frame["city"], frame["state"])]


def object_array(items):
    array = numpy.empty(len(items), dtype=object)
    array[:] = items
    return array


# (name, the column as given, the cells Index.lookup is asked about)
ASCII_TEXTS = [t for t in TEXTS if t.isascii() and "\x00" not in t]
CASES = [
    ("list", TEXTS + MISSING + INTEGERS, TEXTS + MISSING + INTEGERS),
    ("tuple", tuple(TEXTS), TEXTS),
    ("object array", object_array(TEXTS + MISSING + INTEGERS), TEXTS + MISSING + INTEGERS),
    ("unicode array", numpy.array(TEXTS), [t.rstrip("\x00") for t in TEXTS]),
    ("bytes array", numpy.array([t.encode() for t in ASCII_TEXTS]), ASCII_TEXTS),
    ("int64 array", numpy.array(INTEGERS[:-1]), INTEGERS[:-1]),
    ("uint32 array", numpy.array([90210, 501, 0, 4294967295], dtype=numpy.uint32),
     [90210, 501, 0, 4294967295]),
    ("int16 array", numpy.array([501, -501, 32767], dtype=numpy.int16), [501, -501, 32767]),
    ("float array", numpy.array([90210.0, 501.0, math.nan, 501.5, 1e20, -1.0]),
     [90210, 501, math.nan, "501.5", "1e+20", -1]),
    ("strided array", numpy.array(TEXTS, dtype=object)[::2], TEXTS[::2]),
    ("generator", (t for t in TEXTS), TEXTS),
]


@pytest.mark.parametrize("name, column, cells", CASES, ids=[case[0] for case in CASES])
def test_columns_agree_with_lookup(idx, name, column, cells):
    frame = idx.lookup_columns(column)
    assert list(frame.columns) == ["city", "state"]
    assert frame.index.equals(pandas.RangeIndex(len(cells)))
    assert answers_in(frame) == [answer_of(idx, cell) for cell in cells]


@pytest.mark.parametrize("dtype", [object, "string", "Int64", "float64", "category"])
def test_series_keep_their_index(idx, dtype):
    values = ["90210", None, "501", "nope", "90210-1234"]
    if dtype in ("Int64", "float64"):
        values = [90210, None, 501, -1, 902101234]
    series = pandas.Series(values, index=[10, 3, 7, 1, 5], dtype=dtype, name="zip")
    frame = idx.lookup_columns(series)
    assert frame.index.equals(series.index)
    assert answers_in(frame) == [answer_of(idx, None if pandas.isna(v) else v) for v in values]


def test_every_five_digit_number_agrees_with_lookup(idx):
    # The decoded table holds every ZIP code of the index and nothing else.
    frame = idx.lookup_columns(numpy.arange(100000))
    got = answers_in(frame)
    for number in range(100000):
        place = idx.lookup(f"{number:05d}")
        assert got[number] == ((None, None) if place is None else (place.city, place.state)), \
            number


def test_answer_columns_are_categoricals_of_sorted_texts(idx):
    frame = idx.lookup_columns(["90210", "x", "10001"])
    for name in ("city", "state"):
        column = frame[name]
        assert isinstance(column.dtype, pandas.CategoricalDtype)
        categories = list(column.cat.categories)
        assert categories == sorted(set(categories))
    assert list(frame["state"].cat.categories) == idx.states()
    assert len(frame["city"].cat.categories) == len(
        {city for state in idx.states() for city in idx.cities(state)})
    assert frame["state"].isna().tolist() == [False, True, False]


def test_empty_column(idx):
    frame = idx.lookup_columns([])
    assert frame.shape == (0, 2) and list(frame.columns) == ["city", "state"]


@pytest.mark.parametrize("column, error", [
    ("90210", TypeError),  # one text, not a column
    (90210, TypeError),
    (numpy.array([True, False]), TypeError),
    (numpy.array([1 + 2j]), TypeError),
    (numpy.array([["90210"], ["501"]]), ValueError),
])
def test_what_is_no_column(idx, column, error):
    with pytest.raises(error):
        idx.lookup_columns(column)


def test_a_closed_index_refuses():
    index = qvxconv.open()
    assert index.lookup_columns(["90210"])["city"].tolist() == ["BEVERLY HILLS"]
    index.close()
    with pytest.raises(ValueError):
        index.lookup_columns(["90210"])


def test_dask_on_a_local_cluster_agrees_with_one_process(tmp_path):
    dd = pytest.importorskip("dask.dataframe")
    distributed = pytest.importorskip("dask.distributed")
    import qvxconv.dask

    rng = numpy.random.default_rng(7)
    zips = pandas.Series(rng.choice(TEXTS + ["10001", "60601", "94105"], 4000),
                         index=rng.permutation(4000), name="zip")
    with qvxconv.open() as index:
        expected = index.lookup_columns(zips)

    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None, local_directory=tmp_path / "dask",
                                  silence_logs=50) as cluster, \
            distributed.Client(cluster) as client:
        frame = dd.from_pandas(zips.to_frame(), npartitions=6, sort=False)
        got = qvxconv.dask.lookup_columns(frame).compute()
        from_series = qvxconv.dask.lookup_columns(frame["zip"]).compute()
        opened = client.run(qvxconv.dask.opened_indexes)

    pandas.testing.assert_frame_equal(got, expected)
    pandas.testing.assert_frame_equal(from_series, expected)
    # One index per worker process, whatever the number of partitions it answered.
    assert len(opened) == 2 and all(count <= 1 for count in opened.values())
