"""Answers for whole columns of ZIP codes: Index.lookup_columns()."""

from __future__ import annotations

from collections.abc import Iterable
from typing import TYPE_CHECKING, Any

if TYPE_CHECKING:
    import numpy
    import pandas

    from ._core import Index

# The answer columns of lookup_columns, in order. Each is a categorical
# column filled from the index's table of every ZIP code; a column that the
# table gains is one more name here.
ZIP_COLUMNS = ["city", "state"]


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


def lookup_columns(self: Index, zips: Any) -> pandas.DataFrame:
    """The city and state of every ZIP code of a column, as a DataFrame.

    zips is a pandas Series, a NumPy array or any sequence of ZIP codes in
    every form Index.lookup() reads ("90210", "501", "90210-1234",
    "902101234", " 90210 "), integers (501 is 00501), or missing values
    (None, NaN, pandas.NA). The frame has one row per item, in order, with
    the Series' index (else a RangeIndex), and the columns city and state as
    pandas categoricals; both are missing (NaN) where the text names no ZIP
    code of the index or is no ZIP code at all.

    The index decodes its ZIP codes into a table at the first call (tens of
    milliseconds) and answers every later row by indexing it. NumPy text
    ('U', 'S') and number arrays are read without the GIL; str items of an
    object array or Series are read one by one in compiled code.

        >>> idx.lookup_columns(pandas.Series(["90210", "501", "nope", None]))
                    city state
        0  BEVERLY HILLS    CA
        1     HOLTSVILLE    NY
        2            NaN   NaN
        3            NaN   NaN
    """
    import pandas

    array, index = zip_array(zips)
    answers = self._lookup_codes(array, ZIP_COLUMNS)
    columns = {
        name: pandas.Categorical.from_codes(codes, categories=categories)
        for name, (codes, categories) in zip(ZIP_COLUMNS, answers)
    }
    return pandas.DataFrame(columns, index=index, copy=False)
