"""Address checks of pandas data frames."""

from __future__ import annotations

import os
from typing import TYPE_CHECKING, Any

from . import _core
from ._core import Index

if TYPE_CHECKING:
    import pandas


def verdict_columns(frame: pandas.DataFrame) -> list[str]:
    """The names of the columns check_frame adds to frame, in the order of
    CheckResult's fields: those of qvx check's output, check_status ...
    check_suggestion, with one more underscore after "check" while any of
    them is a column of the frame (compared without letter case), so that
    no column of the frame is overwritten."""
    return _core._verdict_column_names([str(name) for name in frame.columns])


def _column_texts(frame: pandas.DataFrame, name: str) -> list[Any]:
    if name not in frame.columns:
        raise KeyError(f"the frame has no column {name!r}")
    return frame[name].tolist()


zip_ = zip  # the built-in, which check_with's argument named zip hides


def check_with(index: Index, frame: pandas.DataFrame, zip: str = "zip", city: str = "city",
               state: str = "state") -> pandas.DataFrame:
    """check_frame with an open Index."""
    columns = index._check_columns(_column_texts(frame, zip), _column_texts(frame, city),
                                   _column_texts(frame, state))
    out = frame.copy()
    for name, column in zip_(verdict_columns(frame), columns):
        out[name] = column
    return out


def check_frame(frame: pandas.DataFrame, index: Index | str | os.PathLike[str] | None = None, *,
                zip: str = "zip", city: str = "city", state: str = "state") -> pandas.DataFrame:
    """The frame, copied, with the verdict on each row in six added columns,
    named as qvx check names its added columns: check_status ("ok",
    "fixable", "invalid"), check_reason, check_zip_expected,
    check_city_expected, check_state_expected and check_suggestion (the
    fields of CheckResult). When the frame already has a column of one of
    those names (a frame checked before), the prefix gains underscores
    ("check__status") until none is taken: the frame's own columns are never
    overwritten. verdict_columns(frame) gives the names.

    The verdicts are made as columns, not as a record per row: each
    distinct text of an added column is one str that its rows share.

    The rows' texts come from the columns named by zip, city and state. A
    missing value reads as an empty text; a ZIP code column read as numbers
    works too (501 is 00501). index is an open Index, the path of an index
    file, or None for the bundled index.

        >>> frame = pandas.DataFrame({"zip": ["63101"], "city": ["St. Louis"],
        ...                           "state": ["MO"]})
        >>> qvxconv.check_frame(frame)["check_city_expected"].tolist()
        ['Saint Louis']
    """
    if isinstance(index, Index):
        return check_with(index, frame, zip, city, state)
    from . import open as open_index

    with open_index(index) as opened:
        return check_with(opened, frame, zip, city, state)
