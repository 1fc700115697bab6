"""Answers for whole columns of ZIP codes: Index.lookup_columns()."""

from __future__ import annotations

from collections.abc import Iterable, Sequence
from typing import TYPE_CHECKING, Any

if TYPE_CHECKING:
    import numpy
    import pandas

    from ._core import Index

# The answer columns of lookup_columns, in order. Each is a categorical
# column filled from the index's table of every ZIP code; a column that the
# table gains is one more name here.
ZIP_COLUMNS = ["city", "state"]
# The columns lookup_columns adds when the index has a companion file of
# positions: two float64 columns, then categorical ones.
POSITION_COLUMNS = ["latitude", "longitude"]
GEO_COLUMNS = ["county", "county_fips"]


def zip_array(zips: Any) -> tuple[numpy.ndarray, pandas.Index | None]:
    """The ZIP code texts as a 1-D NumPy array the compiled reader takes, and
    the index of a Series (else None). No Python object is made per row:
    arrays pass as they are, nullable number columns become float64 with
    NaN, other Series and sequences become object arrays of their items."""
    import numpy
    import pandas

    index = None
    if isinstance(zips, pandas.Index):
        zips = zips.to_series(index=pandas.RangeIndex(len(zips)))
    if isinstance(zips, pandas.Series):
        index = zips.index
        dtype = zips.dtype
        if isinstance(dtype, numpy.dtype):
            array = zips.to_numpy()
        elif pandas.api.types.is_numeric_dtype(dtype) and not pandas.api.types.is_bool_dtype(
                dtype):
            array = zips.to_numpy(dtype="float64", na_value=numpy.nan)
        else:
            array = zips.to_numpy(dtype=object)
    elif isinstance(zips, numpy.ndarray):
        array = zips
    else:
        if isinstance(zips, (str, bytes)) or not isinstance(zips, Iterable):
            raise TypeError("zips is a column of ZIP codes: a Series, an array or a sequence, "
                            f"not {type(zips).__name__}")
        items = zips if hasattr(zips, "__len__") else list(zips)
        array = numpy.empty(len(items), dtype=object)
        array[:] = items
    if array.ndim != 1:
        raise ValueError("zips is one column: a one-dimensional array")
    return array, index


def lookup_columns(self: Index, zips: Any,
                   columns: Sequence[str] | None = None) -> pandas.DataFrame:
    """The city and state (and, with positions, the latitude, longitude,
    county and county_fips) of every ZIP code of a column, as a DataFrame.

    zips is a pandas Series, a NumPy array or any sequence of ZIP codes in
    every form Index.lookup() reads ("90210", "501", "90210-1234",
    "902101234", " 90210 "), integers (501 is 00501), or missing values
    (None, NaN, pandas.NA). The frame has one row per item, in order, with
    the Series' index (else a RangeIndex), and the columns city and state as
    pandas categoricals; both are missing (NaN) where the text names no ZIP
    code of the index or is no ZIP code at all. When the index has a
    companion file of positions (Index.has_positions), the columns latitude
    and longitude (float64, NaN where no position is known), county and
    county_fips (categoricals, as Index.county() gives them) follow.
    columns names the columns wanted, in order (default: all of them);
    naming a geographic one for an index without positions raises
    NoPositionsError.

    The index decodes its ZIP codes into a table at the first call (tens of
    milliseconds) and answers every later row by indexing it. NumPy text
    ('U', 'S') and number arrays are read without the GIL; str items of an
    object array or Series are read one by one in compiled code.

        >>> idx.lookup_columns(pandas.Series(["90210", "501", "nope", None]))[["city", "state"]]
                    city state
        0  BEVERLY HILLS    CA
        1     HOLTSVILLE    NY
        2            NaN   NaN
        3            NaN   NaN
    """
    import pandas

    every = ZIP_COLUMNS + POSITION_COLUMNS + GEO_COLUMNS
    if columns is None:
        wanted = every if self.has_positions else ZIP_COLUMNS
    else:
        if isinstance(columns, str):
            raise TypeError("columns is a list of column names, not one str")
        wanted = list(columns)
        for name in wanted:
            if name not in every:
                raise ValueError(f"no answer column named {name!r}; there are {every}")
    array, index = zip_array(zips)
    answers: dict[str, Any] = {}
    if any(name in POSITION_COLUMNS for name in wanted):
        answers.update(zip(POSITION_COLUMNS, self._lookup_positions(array)))
    categorical = [name for name in wanted if name not in POSITION_COLUMNS]
    for name, (codes, categories) in zip(categorical, self._lookup_codes(array, categorical)):
        answers[name] = pandas.Categorical.from_codes(codes, categories=categories)
    return pandas.DataFrame({name: answers[name] for name in wanted}, index=index, copy=False)


def distance_columns(self: Index, zips_a: Any, zips_b: Any, unit: str = "mi") -> pandas.Series:
    """The great-circle distance between the ZIP codes of two columns, row by
    row, as a float64 Series: the distances Index.distance() gives, in miles
    ("mi") or kilometres ("km"), NaN where either side is missing, no ZIP
    code, not in the index or without a known position.

    zips_a and zips_b take every form lookup_columns() takes and have the
    same length; the Series has the index of zips_a when it is a Series
    (else that of zips_b, else a RangeIndex). Rows are paired by position,
    not by index label. The work runs in compiled code without the GIL.
    Raises NoPositionsError when the index has no companion file.

        >>> idx.distance_columns(["90210", "10001"], ["10001", None]).round(1)
        0    2453.3
        1       NaN
        dtype: float64
    """
    import pandas

    array_a, index_a = zip_array(zips_a)
    array_b, index_b = zip_array(zips_b)
    if len(array_a) != len(array_b):
        raise ValueError(f"zips_a and zips_b differ in length ({len(array_a)} and {len(array_b)})")
    distances = self._distance_column(array_a, array_b, unit)
    index = index_a if index_a is not None else index_b
    return pandas.Series(distances, index=index, name="distance", copy=False)


def _number_array(values: Any, name: str) -> tuple[numpy.ndarray, pandas.Index | None]:
    import numpy
    import pandas

    index = values.index if isinstance(values, pandas.Series) else None
    if isinstance(values, pandas.Series):
        values = values.to_numpy(dtype="float64", na_value=numpy.nan)
    try:
        array = numpy.asarray(values, dtype="float64")
    except (TypeError, ValueError) as error:
        raise TypeError(f"{name} is a column of numbers (degrees): {error}") from None
    if array.ndim != 1:
        raise ValueError(f"{name} is one column: a one-dimensional array")
    return array, index


def nearest_columns(self: Index, latitudes: Any, longitudes: Any, k: int = 1,
                    unit: str = "mi") -> pandas.DataFrame:
    """The nearest ZIP code of every point of two columns (latitude and
    longitude in degrees), as a DataFrame: the answers Index.nearest() gives,
    row by row, in the input's order and with the index of latitudes when it
    is a Series.

    With k=1 the columns are zip (categorical) and distance (float64, in
    miles "mi" or kilometres "km"). With k > 1 they are zip_1, distance_1,
    zip_2, distance_2, ... zip_k, distance_k, nearest first (ties by ZIP
    code). Where a point is missing (NaN) or not a position (latitude beyond
    ±90, longitude beyond ±180), its ZIP codes are missing and its
    distances NaN. Raises NoPositionsError when the index has no companion
    file.

        >>> idx.nearest_columns([34.09], [-118.41])
             zip  distance
        0  90210  0.200390
    """
    import pandas

    if isinstance(k, bool) or not isinstance(k, int):
        raise TypeError(f"k is an int, not {type(k).__name__}")
    if k < 1:
        raise ValueError("k is at least 1")
    lat, index = _number_array(latitudes, "latitudes")
    lon, _ = _number_array(longitudes, "longitudes")
    if len(lat) != len(lon):
        raise ValueError(f"latitudes and longitudes differ in length ({len(lat)} and {len(lon)})")
    codes, distances, categories = self._nearest_columns(lat, lon, k, unit)
    columns: dict[str, Any] = {}
    for rank in range(k):
        suffix = "" if k == 1 else f"_{rank + 1}"
        columns["zip" + suffix] = pandas.Categorical.from_codes(codes[rank], categories=categories)
        columns["distance" + suffix] = distances[rank]
    return pandas.DataFrame(columns, index=index, copy=False)
