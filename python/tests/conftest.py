"""Shared fixtures of the package's tests. The tests import the qvxconv found
on sys.path: the staged build (PYTHONPATH) or an installed package."""

from __future__ import annotations

import pathlib

import pytest

import qvxconv

# The bundled data of the source tree.
DATA_CSV = pathlib.Path(__file__).resolve().parents[2] / "data" / "us-zipcodes.csv"


@pytest.fixture(scope="module")
def idx():
    with qvxconv.open() as index:
        yield index


@pytest.fixture
def data_csv() -> pathlib.Path:
    if not DATA_CSV.exists():
        pytest.skip("the bundled data file is not beside these tests")
    return DATA_CSV
