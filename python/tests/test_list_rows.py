"""The rows a person cleaning a mailing list meets, with the verdicts such a
person would accept: the package and the qvx tool give the same, on the same
CSV file (data/list_rows.csv, whose expect_ columns hold the verdicts)."""

from __future__ import annotations

import csv
import json
import os
import pathlib
import subprocess

import pytest

import qvxconv

LIST = pathlib.Path(__file__).resolve().parent / "data" / "list_rows.csv"
FIELDS = ("status", "reason", "zip_expected", "city_expected", "state_expected", "suggestion")


def _rows() -> list[dict[str, str]]:
    with open(LIST, newline="", encoding="utf-8") as file:
        return list(csv.DictReader(file))


def _expected(row: dict[str, str]) -> tuple[str, ...]:
    return tuple(row["expect_" + name] for name in
                 ("status", "reason", "zip", "city", "state", "suggestion"))


def test_the_package_and_the_tool_give_the_same_verdicts(tmp_path):
    rows = _rows()
    expected = [_expected(row) for row in rows]
    with qvxconv.open() as index:
        from_package = [tuple(result) for result in
                        index.check((row["zip"], row["city"], row["state"]) for row in rows)]
    assert from_package == expected

    tool = os.environ.get("QVX_TOOL")
    if not tool:
        pytest.skip("QVX_TOOL names no qvx tool to compare with")
    index_path = pathlib.Path(qvxconv.__file__).parent / "us-zipcodes.qvx"
    run = subprocess.run([tool, "check", "--json", "--index", str(index_path), str(LIST)],
                         capture_output=True, cwd=tmp_path, timeout=60, check=False)
    assert run.returncode == 1, run.stderr
    objects = [json.loads(line) for line in run.stdout.decode().splitlines()]
    from_tool = [tuple(item[name] for name in FIELDS) for item in objects]
    assert from_tool == expected
    assert [item["row"]["city"] for item in objects] == [row["city"] for row in rows]
