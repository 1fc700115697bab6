"""Address checks of Dask data frames, spread over a cluster's workers.

    import dask.dataframe as dd
    from dask.distributed import Client
    import qvxconv.dask

    client = Client("tcp://scheduler.example:8786")  # or a LocalCluster
    frame = dd.read_csv("s3://bucket/addresses-*.csv", dtype=str, keep_default_na=False)
    checked = qvxconv.dask.check(frame)
    checked.to_csv("checked-*.csv")

Each worker thread opens the index once, the first time it checks a
partition, and keeps it for the following ones. The index file must be
readable at the same path on every worker; by default it is the index
bundled with the package, so installing qvxconv on the workers is enough.
"""

from __future__ import annotations

import os
import threading
from typing import TYPE_CHECKING

from .frames import VERDICT_COLUMNS, check_with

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


def opened_indexes() -> int:
    """How many indexes this process has opened for checks of partitions."""
    return _open_count


def _check_partition(partition: pandas.DataFrame, path: str | None, zip: str, city: str,
                     state: str) -> pandas.DataFrame:
    return check_with(_index_of_this_thread(path), partition, zip, city, state)


def check(frame: dask.dataframe.DataFrame, path: str | os.PathLike[str] | None = None, *,
          zip: str = "zip", city: str = "city", state: str = "state") -> dask.dataframe.DataFrame:
    """The Dask frame with the five verdict columns of qvxconv.check_frame
    added, computed partition by partition where the partitions are.

    path names the index file as the workers see it (default: the bundled
    index). The result is lazy, as Dask frames are: compute() it or write it.
    """
    import pandas

    meta = frame._meta.copy()  # the empty frame that describes the partitions
    for name in VERDICT_COLUMNS:
        meta[name] = pandas.Series([], dtype=object, index=meta.index)
    where = None if path is None else os.fspath(path)
    return frame.map_partitions(_check_partition, where, zip, city, state, meta=meta)
