"""The geographic answers of an Index held to the qvx tool's, the geography
of Place, and the errors of an index whose companion file of positions is
missing, damaged or of another index."""

from __future__ import annotations

import json
import math
import os
import shutil
import subprocess

import pytest

import qvxconv
from qvxconv import GeographyFileError, NoPositionsError, UnknownPositionError

# A ZIP code the data knows without a position (a military post office).
UNPLACED = "09002"


def run_tool(index_path, *words):
    """The tool's --json answer and exit status, or skip without a tool."""
    tool = os.environ.get("QVX_TOOL")
    if not tool:
        pytest.skip("QVX_TOOL names no qvx tool to compare with")
    ran = subprocess.run([tool, "--index", str(index_path), "--json", *words],
                         capture_output=True, text=True, timeout=60, check=False)
    return json.loads(ran.stdout), ran.returncode, ran.stderr


def pairs(answer):
    return [(item["zip"], item["distance"]) for item in answer["zips"]]


# (tool words, the same question of an Index, how the tool's JSON reads as the answer)
TOOL_CASES = [
    (["distance", "90210", "10001"], lambda i: i.distance("90210", "10001"),
     lambda a: a["distance"]),
    (["distance", "90210", "10001", "--km"], lambda i: i.distance("90210", "10001", "km"),
     lambda a: a["distance"]),
    (["distance", "501", "90210-1234"], lambda i: i.distance("501", "90210-1234"),
     lambda a: a["distance"]),
    (["near", "90210", "--radius", "3"], lambda i: i.near("90210", 3), pairs),
    (["near", "--point", "40.75,-73.99", "--radius", "2", "--km"],
     lambda i: i.near((40.75, -73.99), 2, "km"), pairs),
    (["near", "--point", "0,0", "--radius", "10"], lambda i: i.near((0, 0), 10), pairs),
    (["nearest", "34.09,-118.41"], lambda i: i.nearest(34.09, -118.41), pairs),
    (["nearest", "64.8,-147.7", "-k", "7", "--km"], lambda i: i.nearest(64.8, -147.7, 7, "km"),
     pairs),
    (["nearest", "-33.9,151.2", "-k", "3"], lambda i: i.nearest(-33.9, 151.2, k=3), pairs),
    (["county", "90210"], lambda i: tuple(i.county("90210")),
     lambda a: (a["county"], a["county_fips"], a["state"])),
    (["county-zips", "CA", "Los", "Angeles"], lambda i: i.county_zips("CA", "Los Angeles"),
     lambda a: a["zips"]),
    (["county-zips", "NY", "061"], lambda i: i.county_zips("new york", "061"),
     lambda a: a["zips"]),
    (["county-zips", "TX", "48201"], lambda i: i.county_zips("TX", "48201"), lambda a: a["zips"]),
]


@pytest.mark.parametrize("words, ask, read", TOOL_CASES, ids=[" ".join(c[0]) for c in TOOL_CASES])
def test_answers_are_the_tools(idx, words, ask, read):
    answer, status, _ = run_tool(idx.path, *words)
    assert status == 0 and answer["found"] is True
    assert ask(idx) == read(answer)


# Questions the tool answers as "not found"; the package gives None or [].
@pytest.mark.parametrize("words, ask, empty", [
    (["county", "00601"], lambda i: i.county("00601"), None),  # placed, no county named
    (["county", "99999"], lambda i: i.county("99999"), None),  # not in the data
    (["county", UNPLACED], lambda i: i.county(UNPLACED), None),
    (["county-zips", "CA", "Nowhere"], lambda i: i.county_zips("CA", "Nowhere"), []),
])
def test_not_found_is_none_or_empty(idx, words, ask, empty):
    answer, status, _ = run_tool(idx.path, *words)
    assert status == 1 and answer["found"] is False
    assert ask(idx) == empty


def test_zip_codes_without_a_position_say_so(idx):
    with pytest.raises(UnknownPositionError, match=f"^{UNPLACED}: no known position$") as raised:
        idx.distance("90210", UNPLACED)
    assert raised.value.subject == UNPLACED and isinstance(raised.value, LookupError)
    with pytest.raises(UnknownPositionError, match="^99999: not found$"):
        idx.near("99999", 5)
    _, status, stderr = run_tool(idx.path, "distance", "90210", UNPLACED)
    assert status == 1 and "no known position" in stderr


@pytest.mark.parametrize("call, error, message", [
    (lambda i: i.distance("90210", "10001", "miles"), ValueError, 'unit is "mi" or "km"'),
    (lambda i: i.distance(90210, "10001"), TypeError, 'wants a ZIP code text such as "90210"'),
    (lambda i: i.distance("90210", "9O210"), qvxconv.InvalidArgumentError, "not a ZIP code"),
    (lambda i: i.near("90210", -1), ValueError, "radius is a distance of 0 or more"),
    (lambda i: i.near("90210", math.inf), ValueError, "radius"),
    (lambda i: i.near((91, 0), 5), ValueError, "latitude -90 to 90"),
    (lambda i: i.near((1, 2, 3), 5), ValueError, "(latitude, longitude) pair"),
    (lambda i: i.near(90210, 5), TypeError, "or a (latitude, longitude) pair, not int"),
    (lambda i: i.nearest(math.nan, 0), ValueError, "latitude -90 to 90"),
    (lambda i: i.nearest(0, 181), ValueError, "longitude -180 to 180"),
    (lambda i: i.nearest(0, 0, k=0), ValueError, "k is at least 1"),
    (lambda i: i.county(None), TypeError, "not NoneType"),
    (lambda i: i.county_zips("Atlantis", "Los Angeles"), ValueError, "a state"),
    (lambda i: i.county_zips("CA", "06"), ValueError, "FIPS code of 3 or 5 digits"),
    (lambda i: i.county_zips("CA", "  "), ValueError, "county name"),
])
def test_bad_arguments(idx, call, error, message):
    with pytest.raises(error, match=re_escape(message)):
        call(idx)


def re_escape(text):
    import re

    return re.escape(text)


def test_place_carries_its_geography(idx):
    place = idx.lookup("90210-1234")
    county = idx.county("90210")
    assert (place.county, place.county_fips) == (county.name, county.fips)
    assert idx.near((place.latitude, place.longitude), 0)[0] == ("90210", 0.0)
    # Still the (zip, city, state) tuple it was.
    zip_code, city, state = place
    assert (zip_code, city, state) == ("90210", "BEVERLY HILLS", "CA") == place
    assert repr(place) == "Place(zip='90210', city='BEVERLY HILLS', state='CA')"
    # Unknown parts are None; the other names an empty tuple.
    unplaced = idx.lookup(UNPLACED)
    assert (unplaced.latitude, unplaced.longitude, unplaced.county, unplaced.county_fips,
            unplaced.other_names) == (None, None, None, None, ())
    assert idx.lookup("00601").county is None and idx.lookup("00601").latitude is not None


def test_other_names_and_pickling(idx):
    import pickle

    place = idx.lookup("01237")
    assert place.other_names == ("Lanesboro",)
    again = pickle.loads(pickle.dumps(place))
    assert again == place and again.other_names == place.other_names
    assert again.latitude == place.latitude
    made = qvxconv.Place("1", "2", "3", latitude=1.5, other_names=["A"])
    assert made.latitude == 1.5 and made.other_names == ("A",) and made.county is None


def test_sources_are_those_of_qvx_info(idx):
    answer, status, _ = run_tool(idx.path, "info")
    assert status == 0
    expected = [(s["name"], s["date"], s["rows"], s["licence"], s["credit"])
                for s in answer["geography"]["sources"]]
    got = [(s.name, s.date.isoformat(), s.rows, s.licence, s.credit) for s in idx.sources]
    assert got == expected and got
    assert idx.has_positions and idx.data_date.isoformat() == answer["data_date"]


def index_copy(tmp_path, with_companion):
    source = qvxconv.default_index_path()
    shutil.copyfile(source, tmp_path / "x.qvx")
    if with_companion:
        shutil.copyfile(f"{source}geo", tmp_path / "x.qvxgeo")
    return tmp_path / "x.qvx"


GEO_CALLS = [
    lambda i: i.distance("90210", "10001"),
    lambda i: i.near("90210", 1),
    lambda i: i.nearest(34, -118),
    lambda i: i.county("90210"),
    lambda i: i.county_zips("CA", "037"),
    lambda i: i.distance_columns(["90210"], ["10001"]),
    lambda i: i.nearest_columns([34.0], [-118.0]),
]


def test_an_index_without_positions(tmp_path):
    path = index_copy(tmp_path, with_companion=False)
    with qvxconv.open(path) as index:
        for call in GEO_CALLS:
            with pytest.raises(NoPositionsError, match="^no positions in this index"):
                call(index)
        place = index.lookup("90210")
        assert place == ("90210", "BEVERLY HILLS", "CA") and place.latitude is None
        assert list(index.lookup_columns(["90210"]).columns) == ["city", "state"]
        assert index.sources == [] and not index.has_positions
    _, status, stderr = run_tool(path, "county", "90210")
    assert status == 1 and "no positions in this index" in stderr


def damage(path):
    data = bytearray(path.read_bytes())
    data[len(data) // 2] ^= 0xFF
    path.write_bytes(bytes(data))


def other_index(path):
    qvxconv.build([("10001", "New York", "NY")], path.with_name("other.qvx"))
    shutil.move(path.with_name("other.qvx"), path)


# A companion file the tool refuses: every geographic question raises the
# tool's message, which names the file; the other lookups go on working.
@pytest.mark.parametrize("spoil, words", [
    (lambda tmp: damage(tmp / "x.qvxgeo"), "damaged geography file"),
    (lambda tmp: (tmp / "x.qvxgeo").write_bytes(b""), "damaged geography file"),
    (lambda tmp: other_index(tmp / "x.qvx"), "geography file of another index"),
], ids=["flipped byte", "empty", "another index"])
def test_a_refused_companion_file(tmp_path, spoil, words):
    path = index_copy(tmp_path, with_companion=True)
    spoil(tmp_path)
    _, status, stderr = run_tool(path, "distance", "10001", "10001")
    assert status == 2 and words in stderr
    tool_message = stderr.strip().removeprefix("qvx: ")
    with qvxconv.open(path) as index:
        for call in GEO_CALLS + [lambda i: i.sources]:
            with pytest.raises(GeographyFileError) as raised:
                call(index)
            assert str(raised.value) == tool_message
            assert str(tmp_path / "x.qvxgeo") in str(raised.value)
        assert index.lookup("10001").city == "NEW YORK"
        assert not index.has_positions


def test_suggestions_of_a_city_not_found(idx):
    for words, asked in [(["city", "St.", "Louis", "MO"], idx.zips("St. Louis", "MO")),
                         (["states-of", "Sant", "Louis"], idx.states_of("Sant Louis")),
                         (["city", "Qqqqqq", "CA"], idx.zips("Qqqqqq", "CA"))]:
        answer, status, _ = run_tool(idx.path, *words)
        assert status == 1
        assert asked == [] and isinstance(asked, list)
        assert asked.suggestions == answer.get("did_you_mean", [])
    assert idx.zips("St. Louis", "MO").suggestions  # the tool suggests SAINT LOUIS
    found = idx.zips("Beverly Hills", "CA")
    assert found == ["90209", "90210", "90211", "90212", "90213"] and found.suggestions == []
    with pytest.raises(qvxconv.InvalidArgumentError):  # malformed: an error, as before
        idx.zips("Boston", "Q")


@pytest.mark.parametrize("zip_code, hint", [(90210, '"90210"'), (501, '"00501"'),
                                            (10**9, "not int"), (90210.0, "not float"),
                                            (b"90210", "not bytes")])
def test_lookup_of_a_number_asks_for_a_text(idx, zip_code, hint):
    with pytest.raises(TypeError, match='wants a ZIP code text such as "90210"') as raised:
        idx.lookup(zip_code)
    assert hint in str(raised.value)
