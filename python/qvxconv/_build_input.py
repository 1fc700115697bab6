"""Rows handed to build() as Python objects, put in the one shape the
extension reads: (zip, city, state, zip_state) tuples of str. Only their
shape is looked at here; the rows are checked where every build checks them.
"""

from __future__ import annotations

from collections.abc import Iterable, Iterator, Mapping
from typing import Any

_FIELDS = ("zip", "city", "state", "zip_state")


def _text(value: Any, key: str, number: int) -> str:
    if value is None:
        return ""
    if not isinstance(value, str):
        raise TypeError(f"row {number}: {key} must be a str, got {type(value).__name__}")
    return value


def build_rows(source: Iterable[Any]) -> Iterator[tuple[str, str, str, str]]:
    """The rows of an iterable of (zip, city, state[, zip_state]) sequences
    or mappings with those keys (zip_state may be absent or empty)."""
    for number, row in enumerate(source, start=1):
        if isinstance(row, Mapping):
            fields = tuple(row.get(key) for key in _FIELDS)
        elif isinstance(row, (str, bytes)) or not isinstance(row, Iterable):
            raise TypeError(f"row {number}: expected a (zip, city, state) tuple or a mapping, "
                            f"got {type(row).__name__}")
        else:
            fields = tuple(row)
            if len(fields) not in (3, 4):
                raise ValueError(f"row {number}: expected 3 or 4 fields, got {len(fields)}")
            fields += (None,) * (4 - len(fields))
        yield tuple(_text(value, key, number) for key, value in zip(_FIELDS, fields))
