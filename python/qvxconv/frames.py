"""Address checks of pandas data frames."""

from __future__ import annotations

import os
from typing import TYPE_CHECKING, Any

from ._core import Index

if TYPE_CHECKING:
    import pandas

# The columns that check_frame adds, in order: the fields of CheckResult.
VERDICT_COLUMNS = ["status", "reason", "zip_expected", "city_expected", "state_expected",
                   "suggestion"]


def _column_texts(frame: pandas.DataFrame, name: str) -> list[Any]:
    if name not in frame.columns:
        raise KeyError(f"the frame has no column {name!r}")
    return frame[name].tolist()


def check_with(index: Index, frame: pandas.DataFrame, zip: str = "zip", city: str = "city",
               state: str = "state") -> pandas.DataFrame:
    """check_frame with an open Index."""
    results = index._check_columns(_column_texts(frame, zip), _column_texts(frame, city),
                                   _column_texts(frame, state))
    out = frame.copy()
    for position, name in enumerate(VERDICT_COLUMNS):
        out[name] = [result[position] for result in results]
    return out


def check_frame(frame: pandas.DataFrame, index: Index | str | os.PathLike[str] | None = None, *,
                zip: str = "zip", city: str = "city", state: str = "state") -> pandas.DataFrame:
    """The frame, copied, with the verdict on each row in five added columns:
    status ("ok", "fixable", "invalid"), reason, zip_expected, city_expected,
    state_expected and suggestion (see CheckResult).

    The rows' texts come from the columns named by zip, city and state. A
    missing value reads as an empty text; a ZIP code column read as numbers
    works too (501 is 00501). index is an open Index, the path of an index
    file, or None for the bundled index.

        >>> frame = pandas.DataFrame({"zip": ["63101"], "city": ["St. Louis"],
        ...                           "state": ["MO"]})
        >>> qvxconv.check_frame(frame)["city_expected"].tolist()
        ['Saint Louis']
    """
    if isinstance(index, Index):
        return check_with(index, frame, zip, city, state)
    from . import open as open_index

    with open_index(index) as opened:
        return check_with(opened, frame, zip, city, state)
