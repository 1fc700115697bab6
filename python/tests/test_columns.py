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


# The columns of lookup_columns on the bundled index, which has positions.
COLUMNS = ["city", "state", "latitude", "longitude", "county", "county_fips"]
NO_PLACE = (None,) * len(COLUMNS)


def answer_of(idx, cell):
    """The fields of COLUMNS as Index.lookup gives them, all None for no place."""
    if cell is None or cell is pandas.NA or (isinstance(cell, float) and math.isnan(cell)):
        return NO_PLACE
    text = str(int(cell)) if isinstance(cell, (int, float)) else cell
    try:
        place = idx.lookup(text)
    except ValueError:  # malformed: InvalidArgumentError, or a NUL inside
        return NO_PLACE
    return NO_PLACE if place is None else tuple(getattr(place, name) for name in COLUMNS)


def answers_in(frame):
    assert list(frame.columns) == COLUMNS
    return [tuple(None if pandas.isna(cell) else cell for cell in row)
            for row in zip(*(frame[name] for name in COLUMNS))]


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
        assert got[number] == answer_of(idx, f"{number:05d}"), number


def test_answer_columns_are_categoricals_of_sorted_texts(idx):
    frame = idx.lookup_columns(["90210", "x", "10001"])
    for name in ("city", "state", "county", "county_fips"):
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
    assert frame.shape == (0, len(COLUMNS)) and list(frame.columns) == COLUMNS


def test_chosen_columns(idx, tmp_path):
    zips = ["90210", "09002", "nope"]
    whole = idx.lookup_columns(zips)
    for names in (["state"], ["longitude", "city"], ["county_fips", "latitude", "county"]):
        pandas.testing.assert_frame_equal(idx.lookup_columns(zips, columns=names), whole[names])
    for names, error in [(["city", "zip"], ValueError), ("city", TypeError)]:
        with pytest.raises(error):
            idx.lookup_columns(zips, columns=names)
    import shutil

    shutil.copyfile(qvxconv.default_index_path(), tmp_path / "x.qvx")
    with qvxconv.open(tmp_path / "x.qvx") as bare:
        assert bare.lookup_columns(zips, ["state"])["state"].tolist()[:2] == ["CA", "AE"]
        for names in (["latitude"], ["county"]):
            with pytest.raises(qvxconv.NoPositionsError):
                bare.lookup_columns(zips, names)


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


def distance_of(idx, a, b, unit):
    """Index.distance of two cells as answer_of reads them, None when it has none."""
    texts = []
    for cell in (a, b):
        if cell is None or cell is pandas.NA or (isinstance(cell, float) and math.isnan(cell)):
            return None
        texts.append(str(int(cell)) if isinstance(cell, (int, float)) else cell)
    try:
        return idx.distance(*texts, unit)
    except (ValueError, LookupError):  # malformed, or no known position
        return None


# Known, unplaced (09002), unknown, malformed and missing, in every pairing.
DISTANCE_CELLS = ["90210", "10001", "501", "99501", "96799", "09002", "99999", "9O210", "",
                  "90210-1234", None, math.nan, 63101]


@pytest.mark.parametrize("unit", ["mi", "km"])
def test_distance_columns_agree_with_distance(idx, unit):
    left = [a for a in DISTANCE_CELLS for _ in DISTANCE_CELLS]
    right = DISTANCE_CELLS * len(DISTANCE_CELLS)
    series = pandas.Series(left, index=numpy.arange(len(left))[::-1], dtype=object)
    got = idx.distance_columns(series, object_array(right), unit=unit)
    assert got.dtype == numpy.float64 and got.index.equals(series.index)
    expected = [distance_of(idx, a, b, unit) for a, b in zip(left, right)]
    assert [None if math.isnan(d) else d for d in got] == expected
    assert any(d is None for d in expected) and any(d for d in expected)


def test_distance_columns_of_text_and_number_arrays(idx):
    got = idx.distance_columns(numpy.array(["90210", "501"]), numpy.array([10001, 90210]), "km")
    assert got.tolist() == [idx.distance("90210", "10001", "km"), idx.distance("501", "90210", "km")]
    with pytest.raises(ValueError, match="differ in length"):
        idx.distance_columns(["90210"], ["1", "2"])
    with pytest.raises(ValueError, match='"mi" or "km"'):
        idx.distance_columns(["90210"], ["10001"], unit="m")


# Points on land, at sea, on the antimeridian and the poles, and rows that
# are no position.
POINTS = [(34.09, -118.41), (40.75, -73.99), (21.3, -157.8), (0.0, 0.0), (90.0, 180.0),
          (-90.0, -180.0), (61.2, -149.9), (math.nan, 0.0), (91.0, 0.0), (0.0, -181.0)]


@pytest.mark.parametrize("k, unit", [(1, "mi"), (3, "km")])
def test_nearest_columns_agree_with_nearest(idx, k, unit):
    latitudes = pandas.Series([p[0] for p in POINTS], index=list("abcdefghij"))
    frame = idx.nearest_columns(latitudes, [p[1] for p in POINTS], k=k, unit=unit)
    names = ["zip", "distance"] if k == 1 else [
        f"{kind}_{rank}" for rank in range(1, k + 1) for kind in ("zip", "distance")]
    assert list(frame.columns) == names and frame.index.equals(latitudes.index)
    for row, (lat, lon) in zip(frame.itertuples(index=False), POINTS):
        try:
            expected = idx.nearest(lat, lon, k, unit)
        except ValueError:
            expected = []
        got = [(row[i], row[i + 1]) for i in range(0, 2 * k, 2)]
        assert [z for z in got if not pandas.isna(z[0])] == expected
        assert all(pandas.isna(z) and math.isnan(d) for z, d in got[len(expected):])


def test_nearest_columns_refuse_bad_shapes(idx):
    for call, error in [(lambda: idx.nearest_columns([1.0], [1.0, 2.0]), ValueError),
                        (lambda: idx.nearest_columns([1.0], [1.0], k=0), ValueError),
                        (lambda: idx.nearest_columns([1.0], [1.0], k=1.5), TypeError),
                        (lambda: idx.nearest_columns(["north"], [1.0]), TypeError),
                        (lambda: idx.nearest_columns([[1.0]], [[1.0]]), ValueError)]:
        with pytest.raises(error):
            call()


def test_dask_on_a_local_cluster_agrees_with_one_process(tmp_path):
    dd = pytest.importorskip("dask.dataframe")
    distributed = pytest.importorskip("dask.distributed")
    import qvxconv.dask

    rng = numpy.random.default_rng(7)
    choices = TEXTS + ["10001", "60601", "94105", "09002"]
    zips = pandas.Series(rng.choice(choices, 4000), index=rng.permutation(4000), name="zip")
    others = rng.choice(choices, 4000)
    points = pandas.DataFrame({"lat": rng.uniform(20, 60, 4000), "lon": rng.uniform(-160, -70, 4000)},
                              index=zips.index)
    with qvxconv.open() as index:
        expected = index.lookup_columns(zips)
        expected_distances = index.distance_columns(zips, others)
        expected_nearest = index.nearest_columns(points["lat"], points["lon"], k=2)

    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None, local_directory=tmp_path / "dask",
                                  silence_logs=50) as cluster, \
            distributed.Client(cluster) as client:
        frame = dd.from_pandas(zips.to_frame().assign(other=others, **points), npartitions=6,
                               sort=False)
        got = qvxconv.dask.lookup_columns(frame).compute()
        from_series = qvxconv.dask.lookup_columns(frame["zip"]).compute()
        distances = qvxconv.dask.distance_columns(frame["zip"], frame["other"]).compute()
        nearest = qvxconv.dask.nearest_columns(frame["lat"], frame["lon"], k=2).compute()
        opened = client.run(qvxconv.dask.opened_indexes)

    pandas.testing.assert_frame_equal(got, expected)
    pandas.testing.assert_frame_equal(from_series, expected)
    pandas.testing.assert_series_equal(distances, expected_distances)
    # The ZIP codes compared as texts: the categories of a computed Dask frame are its own.
    pandas.testing.assert_frame_equal(nearest.astype(object), expected_nearest.astype(object))
    # One index per worker process, whatever the number of partitions it answered.
    assert len(opened) == 2 and all(count <= 1 for count in opened.values())
