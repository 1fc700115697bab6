"""Offline United States ZIP code lookups.

qvxconv answers questions about United States ZIP codes from one compact
index file, with no network and no database server: the city and state of a
ZIP code, the ZIP codes of a city or a state, the cities of a state, the
states that have a city of a given name, and the names and codes of the
states. The package carries the index of its bundled data (42,555 ZIP codes),
so it answers out of the box:

    >>> import qvxconv
    >>> with qvxconv.open() as idx:
    ...     idx.lookup("90210")
    ...     idx.zips("Beverly Hills", "CA")
    Place(zip='90210', city='BEVERLY HILLS', state='CA')
    ['90209', '90210', '90211', '90212', '90213']

open() gives an Index; build() writes an index file from a table of ZIP codes.
Index.lookup_columns() answers a whole column of ZIP codes at once with a
pandas DataFrame of categorical columns (city, state).

The bundled index has a companion file of positions, counties and older
city names: Index.distance(), near(), nearest(), county() and county_zips()
answer as the qvx tool's geographic commands do, Place carries latitude,
longitude, county, county_fips and other_names, and
Index.distance_columns() and nearest_columns() answer whole columns. A city
lookup that finds nothing returns an empty Matches list whose suggestions
say what the name most likely meant.
Index.check() and check_frame() judge address rows (ZIP code, city, state) as
ok, fixable or invalid; qvxconv.dask.lookup_columns() and
qvxconv.dask.check() do the same over the partitions of a Dask data frame,
on a cluster.
Failures raise the classes of qvxconv.errors (all QvxError), which carry the
library's result code and its meaning.
"""

from __future__ import annotations

import datetime
import os
import pathlib
from collections.abc import Callable, Iterable
from typing import Any

from . import _build_input, _check, _columns, _core
from ._core import Index
from ._records import CheckResult, County, DataSource, Matches, Place
from .errors import (
    BuildError,
    GeographyError,
    GeographyFileError,
    IndexFileError,
    IndexFormatError,
    IndexWriteError,
    InputError,
    InvalidArgumentError,
    NoPositionsError,
    QvxError,
    UnknownPositionError,
)
from .frames import check_frame

# The package's version, as python/pyproject.toml and the CMake project say.
__version__ = "1.0.0"

__all__ = [
    "open",
    "build",
    "default_index_path",
    "Index",
    "Place",
    "CheckResult",
    "County",
    "DataSource",
    "Matches",
    "check_frame",
    "QvxError",
    "InvalidArgumentError",
    "IndexFileError",
    "IndexFormatError",
    "BuildError",
    "IndexWriteError",
    "InputError",
    "GeographyError",
    "NoPositionsError",
    "UnknownPositionError",
    "GeographyFileError",
]

for _public in (Index, Place, CheckResult, County, DataSource, Matches):
    _public.__module__ = __name__
Index.check = _check.check
Index.lookup_columns = _columns.lookup_columns
Index.distance_columns = _columns.distance_columns
Index.nearest_columns = _columns.nearest_columns

_DEFAULT_INDEX_NAME = "us-zipcodes.qvx"


def default_index_path() -> pathlib.Path:
    """The path of the index of the bundled data, shipped inside the package."""
    return pathlib.Path(__file__).with_name(_DEFAULT_INDEX_NAME)


def open(path: str | os.PathLike[str] | None = None) -> Index:  # noqa: A001 (like io.open)
    """Opens an index file; without a path, the index of the bundled data.

    The Index is a context manager that closes the file on exit. Raises
    IndexFileError (an OSError) when the file cannot be read and
    IndexFormatError when it is not an intact index.
    """
    return Index(os.fspath(default_index_path() if path is None else path))


def build(
    source: str | os.PathLike[str] | Iterable[str | os.PathLike[str]] | Iterable[Any],
    out_path: str | os.PathLike[str],
    date: datetime.date | None = None,
    progress: Callable[[str, float], object] | None = None,
    *,
    on_duplicate: str = "error",
    skip_invalid: bool = False,
    report: str | os.PathLike[str] | None = None,
) -> str:
    """Builds an index file from tables of ZIP codes, as ``qvx build`` does.

    source is the path of a table file, a list of pathlib.Path (or other
    os.PathLike) objects naming several, or an iterable of rows. A file is read as the tool reads it: CSV or tab-separated with a
    header naming its columns (zip, city, state and optionally zip_state, by
    any of the names the tool knows, such as "Zip Code", "Town" or "ST"), or
    a GeoNames postal code file. A row is a (zip, city, state) or
    (zip, city, state, zip_state) tuple or a mapping with those keys.

    Every row is checked as the tool checks it; InputError (a BuildError and
    a ValueError) gives the same report as the tool, every fault in it.
    on_duplicate ("error", "first" or "last") says what to do with a ZIP code
    on two good rows; skip_invalid builds from the good rows when some are
    bad; report names a file that lists every bad row.

    date is stored in the index as the date of the data (default: the newest
    modification date of the files, or today for rows). progress, when
    given, is called as progress(message, fraction) as the build advances,
    fraction going from 0 to 1.

    Returns the build's report: the lines ``qvx build`` prints. The file at
    out_path is replaced only when the build succeeds. Ctrl-C
    (KeyboardInterrupt), or an exception raised by progress, cancels the
    build, leaves out_path as it was and is raised again. Raises BuildError
    when the library refuses the data and IndexWriteError (an OSError) when
    the file cannot be written. A build cannot start from inside the
    progress callback of another (ValueError).
    """
    if date is not None and not isinstance(date, datetime.date):
        raise TypeError(f"date must be a datetime.date, got {type(date).__name__}")
    if progress is not None and not callable(progress):
        raise TypeError("progress must be callable")
    stamp = (date.year, date.month, date.day) if date is not None else (0, 0, 0)
    settings = (os.fspath(out_path), stamp, on_duplicate, bool(skip_invalid),
                os.fspath(report) if report is not None else "", progress)
    if isinstance(source, (str, os.PathLike)):
        return _core._build_files([os.fspath(source)], *settings)
    if isinstance(source, (list, tuple)) and source and all(
            isinstance(item, os.PathLike) for item in source):
        return _core._build_files([os.fspath(item) for item in source], *settings)
    return _core._build_rows(list(_build_input.build_rows(source)), *settings)



def __getattr__(name: str) -> Any:
    # qvxconv.dask is imported on first use: Dask is a heavy, optional import.
    if name == "dask":
        import importlib

        return importlib.import_module(".dask", __name__)
    raise AttributeError(f"module {__name__!r} has no attribute {name!r}")
