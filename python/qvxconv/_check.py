"""Index.check: the verdicts on address rows, batch by batch."""

from __future__ import annotations

import itertools
from collections.abc import Iterable, Iterator
from typing import Any

from . import _core
from ._records import CheckResult

# Rows checked per batch: large enough that the GIL is released for a
# worthwhile stretch, small enough to keep the first results close.
BATCH_SIZE = 8192


def check(self: Any, rows: Iterable[Any], batch_size: int = BATCH_SIZE) -> Iterator[CheckResult]:
    """The verdicts on address rows, one CheckResult per row, in order. A row is
    a (zip, city, state) tuple or list or a mapping with the keys "zip",
    "city" and "state"; None and NaN read as empty texts. The same verdicts as
    the qvx tool's check: "ok", "fixable" (with the corrected city and state)
    or "invalid" (with the reason and, when there is one, a suggestion).

    The rows are taken batch_size at a time; each batch is checked with the
    GIL released, so other Python threads run meanwhile. The rows are one
    list, as qvx check reads a file: a fixed city is written in the letter
    case of the list's cities so far (title case in, title case out),
    whatever the batch size.

        >>> for result in idx.check([("63101", "St. Louis", "MO")]):
        ...     print(result.status, result.city_expected)
        fixable Saint Louis
    """
    if batch_size < 1:
        raise ValueError("batch_size must be at least 1")
    # The rows are one list whatever the batches: the letter case a fixed
    # city is written in is counted over the rows so far, as qvx check does.
    cases = _core._CaseTally()
    iterator = iter(rows)
    while batch := list(itertools.islice(iterator, batch_size)):
        yield from self._check_rows(batch, cases)
