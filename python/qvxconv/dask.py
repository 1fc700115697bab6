"""Lookups and address checks of Dask data frames, spread over a cluster's
workers.

    import dask.dataframe as dd
    from dask.distributed import Client
    import qvxconv.dask

    client = Client("tcp://scheduler.example:8786")  # or a LocalCluster
    frame = dd.read_csv("s3://bucket/addresses-*.csv", dtype=str, keep_default_na=False)
    checked = qvxconv.dask.check(frame)
    checked.to_csv("checked-*.csv")
    places = qvxconv.dask.lookup_columns(frame["zip"])  # city, state, positions
    miles = qvxconv.dask.distance_columns(frame["zip"], frame["home_zip"])

For checks, each worker thread opens the index once, the first time it checks
a partition, and keeps it for the following ones. For lookup_columns,
distance_columns and nearest_columns, each worker process opens an index
file once and keeps it with its decoded tables; its threads share it. The
index file (and its companion file of positions) must be readable at the
same path on every worker and where the lazy frame is made, which reads it
for the frame's columns; by default it is the index bundled with the
package, so installing qvxconv on the workers is enough.
"""

from __future__ import annotations

import os
import threading
from typing import TYPE_CHECKING

from .frames import check_with, verdict_columns

if TYPE_CHECKING:
    import dask.dataframe
    import pandas

    from ._core import Index

_opened = threading.local()
_open_count = 0
_open_count_lock = threading.Lock()


def _index_of_this_thread(path: str | None) -> Index:
    indexes = getattr(_opened, "indexes", None)
    if indexes is None:
        indexes = _opened.indexes = {}
    index = indexes.get(path)
    if index is None:
        from . import open as open_index

        index = indexes[path] = open_index(path)
        global _open_count
        with _open_count_lock:
            _open_count += 1
    return index


_process_indexes: dict[str | None, Index] = {}
_process_lock = threading.Lock()


def _index_of_this_process(path: str | None) -> Index:
    # An Index's table of ZIP codes is read without its lock: the threads of
    # a worker share one Index, and so one table, per path.
    with _process_lock:
        index = _process_indexes.get(path)
        if index is None:
            from . import open as open_index

            index = _process_indexes[path] = open_index(path)
            global _open_count
            with _open_count_lock:
                _open_count += 1
        return index


def opened_indexes() -> int:
    """How many indexes this process has opened for partitions."""
    return _open_count


def _lookup_partition(partition: pandas.Series, path: str | None,
                      columns: list[str] | None) -> pandas.DataFrame:
    return _index_of_this_process(path).lookup_columns(partition, columns)


def lookup_columns(zips: dask.dataframe.Series | dask.dataframe.DataFrame,
                   path: str | os.PathLike[str] | None = None, *,
                   zip: str = "zip",
                   columns: list[str] | None = None) -> dask.dataframe.DataFrame:
    """Index.lookup_columns over the partitions of a Dask Series of ZIP codes
    (or of the column named zip of a Dask DataFrame): a Dask DataFrame with
    the columns of Index.lookup_columns (city, state, and the geographic
    columns when the index has positions; columns picks some), partitioned
    and indexed as the ZIP codes are.

    path names the index file as the workers see it (default: the bundled
    index). The categories are the same in every partition, but Dask learns
    them only when it computes: they are unknown in the lazy frame.
    """
    from dask.dataframe.utils import clear_known_categories

    if hasattr(zips, "columns"):
        zips = zips[zip]
    where = None if path is None else os.fspath(path)
    wanted = None if columns is None else list(columns)
    meta = _index_of_this_process(where).lookup_columns(zips._meta, wanted)
    return zips.map_partitions(_lookup_partition, where, wanted,
                               meta=clear_known_categories(meta))


def _distance_partition(zips_a: pandas.Series, zips_b: pandas.Series, path: str | None,
                        unit: str) -> pandas.Series:
    return _index_of_this_process(path).distance_columns(zips_a, zips_b, unit)


def distance_columns(zips_a: dask.dataframe.Series, zips_b: dask.dataframe.Series,
                     path: str | os.PathLike[str] | None = None, *,
                     unit: str = "mi") -> dask.dataframe.Series:
    """Index.distance_columns over the partitions of two Dask Series of ZIP
    codes partitioned alike (two columns of one Dask DataFrame): a float64
    Series named distance, NaN where either side has no known position.
    Each worker process opens the index once (see lookup_columns)."""
    import dask.dataframe as dd
    import pandas

    where = None if path is None else os.fspath(path)
    meta = pandas.Series([], dtype="float64", name="distance", index=zips_a._meta.index)
    return dd.map_partitions(_distance_partition, zips_a, zips_b, where, unit, meta=meta,
                             align_dataframes=False)


def _nearest_partition(latitudes: pandas.Series, longitudes: pandas.Series, k: int,
                       path: str | None, unit: str) -> pandas.DataFrame:
    return _index_of_this_process(path).nearest_columns(latitudes, longitudes, k, unit)


def nearest_columns(latitudes: dask.dataframe.Series, longitudes: dask.dataframe.Series,
                    k: int = 1, path: str | os.PathLike[str] | None = None, *,
                    unit: str = "mi") -> dask.dataframe.DataFrame:
    """Index.nearest_columns over the partitions of two Dask Series of
    latitudes and longitudes partitioned alike: a Dask DataFrame with the
    columns zip and distance (zip_1, distance_1, ... for k > 1). The ZIP
    columns' categories are unknown in the lazy frame, as in lookup_columns."""
    import dask.dataframe as dd
    import pandas
    from dask.dataframe.utils import clear_known_categories

    where = None if path is None else os.fspath(path)
    empty = pandas.Series([], dtype="float64", index=latitudes._meta.index)
    meta = _index_of_this_process(where).nearest_columns(empty, empty, k, unit)
    return dd.map_partitions(_nearest_partition, latitudes, longitudes, k, where, unit,
                             meta=clear_known_categories(meta), align_dataframes=False)


def _check_partition(partition: pandas.DataFrame, path: str | None, zip: str, city: str,
                     state: str) -> pandas.DataFrame:
    return check_with(_index_of_this_thread(path), partition, zip, city, state)


def check(frame: dask.dataframe.DataFrame, path: str | os.PathLike[str] | None = None, *,
          zip: str = "zip", city: str = "city", state: str = "state") -> dask.dataframe.DataFrame:
    """The Dask frame with the six verdict columns of qvxconv.check_frame
    added, computed partition by partition where the partitions are.

    path names the index file as the workers see it (default: the bundled
    index). The result is lazy, as Dask frames are: compute() it or write it.
    """
    import pandas

    meta = frame._meta.copy()  # the empty frame that describes the partitions
    for name in verdict_columns(meta):
        meta[name] = pandas.Series([], dtype=object, index=meta.index)
    where = None if path is None else os.fspath(path)
    return frame.map_partitions(_check_partition, where, zip, city, state, meta=meta)
