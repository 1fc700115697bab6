"""Index files that cannot be opened: missing, damaged, not an index."""

from __future__ import annotations

import pickle
import struct

import pytest

import qvxconv


@pytest.fixture
def index_bytes() -> bytes:
    return qvxconv.default_index_path().read_bytes()


def test_missing_file_is_an_os_error(tmp_path):
    path = tmp_path / "missing.qvx"
    with pytest.raises(OSError) as raised:
        qvxconv.open(path)
    error = raised.value
    assert isinstance(error, qvxconv.IndexFileError) and isinstance(error, qvxconv.QvxError)
    assert error.code == -4 and error.filename == str(path)
    assert error.description == "the file cannot be found, read or written"
    assert str(error) == f"{path}: the file cannot be found, read or written (result -4)"


def test_folder_is_an_os_error(tmp_path):
    with pytest.raises(qvxconv.IndexFileError):
        qvxconv.open(tmp_path)


def _version(data: bytes, version: int) -> bytes:
    return data[:4] + struct.pack("<I", version) + data[8:]


# (how the file is damaged, result code)
DAMAGE = [
    (lambda data: b"", 111),
    (lambda data: data[:50], 111),
    (lambda data: b"XXXX" + data[4:], 112),
    (lambda data: _version(data, 258), 113),
    (lambda data: data[: len(data) // 2], -3),
]


@pytest.mark.parametrize("damage, code", DAMAGE)
def test_damaged_index_is_a_format_error(tmp_path, index_bytes, damage, code):
    path = tmp_path / "damaged.qvx"
    path.write_bytes(damage(index_bytes))
    with pytest.raises(qvxconv.IndexFormatError) as raised:
        qvxconv.open(path)
    assert raised.value.code == code
    assert not isinstance(raised.value, OSError)
    assert str(path) in str(raised.value) and f"(result {code})" in str(raised.value)


@pytest.mark.parametrize(
    "error",
    [
        qvxconv.IndexFileError(-4, "the file cannot be found, read or written", "/x.qvx"),
        qvxconv.IndexFormatError(112, "not an index file", "/x.qvx"),
        qvxconv.InvalidArgumentError(103, "invalid ZIP code", "9021"),
        qvxconv.BuildError(-1, "the data is not valid for an index, or the build failed"),
    ],
)
def test_errors_survive_pickling(error):
    # Errors of a worker process reach the caller pickled.
    copy = pickle.loads(pickle.dumps(error))
    assert type(copy) is type(error) and str(copy) == str(error)
    assert (copy.code, copy.description, copy.subject) == (error.code, error.description,
                                                          error.subject)
