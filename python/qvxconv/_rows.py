"""The rows of an index build: read from a file or taken from an iterable,
then checked the way the qvx tool checks its input.

A file is a CSV file, or a tab-separated one when its header line holds more
tabs than commas. Its header names the columns zip, city, state and, if
wanted, zip_state (the ZIP code's own state; empty or absent means state), in
any order and letter case; other columns are ignored.
"""

from __future__ import annotations

import csv
import os
from collections.abc import Iterable, Mapping
from typing import Any

# The most records an index holds.
MAX_RECORDS = 65535
# The faults listed in the message of the ValueError; the rest are counted.
_LISTED_FAULTS = 20

BuildRow = tuple[str, str, str, str]


def rows_of_file(path: str | os.PathLike[str]) -> Iterable[tuple[int, Mapping[str, Any]]]:
    """The data rows of a CSV or tab-separated file, as (line, row) pairs."""
    with open(path, newline="", encoding="utf-8-sig") as file:
        header = file.readline()
        delimiter = "\t" if header.count("\t") > header.count(",") else ","
        file.seek(0)  # the codec drops a byte-order mark again after the seek
        reader = csv.reader(file, delimiter=delimiter)
        names = [name.strip().lower() for name in next(reader, [])]
        for required in ("zip", "city", "state"):
            if required not in names:
                raise ValueError(f"{os.fspath(path)}: the header has no column {required!r}")
        rows = []
        for fields in reader:
            if not any(field.strip() for field in fields):
                continue  # a blank line
            rows.append((reader.line_num, dict(zip(names, fields))))
        return rows


def rows_of_iterable(source: Iterable[Any]) -> Iterable[tuple[int, Mapping[str, Any]]]:
    """The rows of an iterable of (zip, city, state[, zip_state]) sequences or
    mappings with those keys, numbered from 1."""
    for number, row in enumerate(source, start=1):
        if isinstance(row, Mapping):
            yield number, row
        elif isinstance(row, (str, bytes)) or not isinstance(row, Iterable):
            raise TypeError(f"row {number}: expected a (zip, city, state) tuple or a mapping, "
                            f"got {type(row).__name__}")
        else:
            fields = tuple(row)
            if len(fields) not in (3, 4):
                raise ValueError(f"row {number}: expected 3 or 4 fields, got {len(fields)}")
            yield number, dict(zip(("zip", "city", "state", "zip_state"), fields))


def _text(row: Mapping[str, Any], key: str) -> str:
    value = row.get(key)
    if value is None:
        return ""
    if not isinstance(value, str):
        raise TypeError(f"{key} must be a str, got {type(value).__name__}")
    return value.strip()


def _is_state_code(text: str) -> bool:
    return len(text) == 2 and text.isascii() and text.isalpha()


def checked_rows(numbered: Iterable[tuple[int, Mapping[str, Any]]], where: str) -> list[BuildRow]:
    """The rows as (zip, city, STATE, ZIP_STATE) tuples; raises ValueError
    listing every faulty row (with its line or number) when any is faulty."""
    rows: list[BuildRow] = []
    faults: list[str] = []
    first_line_of_zip: dict[str, int] = {}
    lines: list[int] = []
    for line, row in numbered:
        zip_code, city = _text(row, "zip"), _text(row, "city")
        state, zip_state = _text(row, "state").upper(), _text(row, "zip_state").upper()
        zip_state = zip_state or state
        fault = None
        if len(zip_code) != 5 or not (zip_code.isascii() and zip_code.isdigit()):
            fault = f"ZIP code {zip_code!r} is not five digits"
        elif not city:
            fault = "the city is empty"
        elif not _is_state_code(state):
            fault = f"state {state!r} is not two letters"
        elif not _is_state_code(zip_state):
            fault = f"ZIP state {zip_state!r} is not two letters"
        elif zip_code in first_line_of_zip:
            fault = f"ZIP code {zip_code} is also on {where} {first_line_of_zip[zip_code]}"
        if fault:
            faults.append(f"{where} {line}: {fault}")
            continue
        first_line_of_zip[zip_code] = line
        rows.append((zip_code, city, state, zip_state))
        lines.append(line)
    city_states = {state for _, _, state, _ in rows}
    for line, (_, _, _, zip_state) in zip(lines, rows):
        if zip_state not in city_states:
            faults.append(f"{where} {line}: ZIP state {zip_state} is no city's state")
    if not faults and not rows:
        faults.append("no rows")
    if not faults and len(rows) > MAX_RECORDS:
        faults.append(f"{len(rows)} rows: an index holds at most {MAX_RECORDS}")
    if faults:
        listed = "\n  ".join(faults[:_LISTED_FAULTS])
        more = len(faults) - _LISTED_FAULTS
        raise ValueError(f"the rows have {len(faults)} fault(s):\n  {listed}"
                         + (f"\n  ... and {more} more" if more > 0 else ""))
    return rows
