"""An Index shared by threads, and builds started from several threads."""

from __future__ import annotations

import threading

import qvxconv

THREADS = 8


def _run_in_threads(work, count=THREADS):
    errors = []
    start = threading.Barrier(count)

    def run(number):
        try:
            start.wait()
            work(number)
        except BaseException as error:  # noqa: BLE001 (reported below)
            errors.append(error)

    threads = [threading.Thread(target=run, args=(n,)) for n in range(count)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert not errors, errors


def test_shared_index_answers_as_in_one_thread(idx):
    zips = idx.zips_of_state("CA")[:400]
    expected = {z: idx.lookup(z) for z in zips}
    expected_cities = idx.cities("RI")

    def work(number):
        for round_ in range(3):
            for z in zips[number::2]:
                assert idx.lookup(z) == expected[z]
            assert idx.cities("RI") == expected_cities
            assert idx.zips("Beverly Hills", "CA")[0] == "90209"

    _run_in_threads(work)


def test_close_while_other_threads_query():
    index = qvxconv.open()
    closed = threading.Event()

    def work(number):
        if number == 0:
            index.close()
            closed.set()
            return
        for _ in range(2000):
            try:
                assert index.lookup("90210").city == "BEVERLY HILLS"
            except ValueError:
                assert closed.is_set()
                return

    _run_in_threads(work, 4)
    assert index.closed


def test_geography_opened_by_threads_at_once():
    # A fresh index: the companion file and its table are made by whichever
    # thread asks first, while the others ask too; one closes it meanwhile.
    with qvxconv.open() as alone:
        zips = alone.zips_of_state("NV")[:200]
        expected = (alone.distance_columns(zips, zips[::-1]).tolist(),
                    [alone.lookup(z).latitude for z in zips], alone.nearest(36.1, -115.1, 3))
    index = qvxconv.open()
    closed = threading.Event()

    def work(number):
        try:
            for _ in range(3):
                if number == 0:
                    assert index.distance_columns(zips, zips[::-1]).tolist() == expected[0]
                elif number == 1:
                    assert [index.lookup(z).latitude for z in zips] == expected[1]
                elif number == 2:
                    assert index.nearest(36.1, -115.1, 3) == expected[2]
                elif number == 3:
                    index.nearest_columns([36.1] * 500, [-115.1] * 500)
            if number == 4:
                index.close()
                closed.set()
        except ValueError:  # the index was closed under it
            assert closed.is_set()

    _run_in_threads(work, 5)
    assert index.closed


def test_builds_from_several_threads_take_turns(tmp_path, data_csv):
    with qvxconv.open() as bundled:
        date = bundled.data_date

    def work(number):
        qvxconv.build(data_csv, tmp_path / f"{number}.qvx", date=date,
                      progress=lambda message, fraction: None)

    _run_in_threads(work, 3)
    expected = qvxconv.default_index_path().read_bytes()
    for number in range(3):
        assert (tmp_path / f"{number}.qvx").read_bytes() == expected
