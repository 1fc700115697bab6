"""Every query of an Index on the bundled data, against known answers."""

from __future__ import annotations

import dataclasses
import datetime

import pytest

import qvxconv
from qvxconv import Place

BEVERLY_HILLS = ["90209", "90210", "90211", "90212", "90213"]

# (method, arguments, expected answer); known from the bundled data.
KNOWN_ANSWERS = [
    ("lookup", ("90210",), Place("90210", "BEVERLY HILLS", "CA")),
    ("lookup", ("00501",), Place("00501", "HOLTSVILLE", "NY")),
    ("lookup", ("99999",), None),
    ("lookup", ("501",), Place("00501", "HOLTSVILLE", "NY")),
    ("lookup", (" 90210-1234 ",), Place("90210", "BEVERLY HILLS", "CA")),
    ("lookup", ("90210 1234",), Place("90210", "BEVERLY HILLS", "CA")),
    ("lookup", ("902101234",), Place("90210", "BEVERLY HILLS", "CA")),
    ("zips", ("Beverly Hills", "CA"), BEVERLY_HILLS),
    ("zips", ("BEVERLY HILLS", "ca"), BEVERLY_HILLS),
    ("zips", ("  beverly   hills ", "California"), BEVERLY_HILLS),
    ("zips", ("Beverly Hills", "NY"), []),
    ("zips", ("", "CA"), []),
    ("zips", ("Springfeld", "IL"), []),
    ("states_of", ("Springfeld",), []),
    ("state_name", ("ny",), "NEW YORK"),
    ("state_name", ("QQ",), None),
    ("state_code", ("new york",), "NY"),
    ("state_code", ("Atlantis",), None),
]


@pytest.mark.parametrize("method, args, expected", KNOWN_ANSWERS)
def test_known_answers(idx, method, args, expected):
    assert getattr(idx, method)(*args) == expected


def test_long_lists(idx):
    delaware = idx.zips_of_state("DE")
    assert len(delaware) == 98 and delaware[:3] == ["19701", "19702", "19703"]
    assert idx.zips_of_state("de") == delaware
    springfield = idx.states_of("Springfield")
    assert len(springfield) == 24 and springfield[:3] == ["AR", "CO", "GA"]
    assert idx.cities("RI")[:3] == ["ADAMSVILLE", "ALBION", "ASHAWAY"]
    states = idx.states()
    assert len(states) == 62 and states[:3] == ["AA", "AE", "AK"]
    for answer in (delaware, springfield, idx.cities("RI"), states):
        assert answer == sorted(answer) and all(isinstance(item, str) for item in answer)


def test_lists_agree_with_lookup(idx):
    # Every ZIP code of a state's cities is a ZIP code of the state, and looks up there.
    cities = idx.cities("RI")
    zips = sorted(z for city in cities for z in idx.zips(city, "RI"))
    assert zips == idx.zips_of_state("RI")
    for zip_code in zips:
        place = idx.lookup(zip_code)
        assert place.zip == zip_code and place.state == "RI" and place.city in cities


def test_place_is_an_immutable_record(idx):
    place = idx.lookup("90210")
    assert (place.zip, place.city, place.state) == ("90210", "BEVERLY HILLS", "CA")
    assert repr(place) == "Place(zip='90210', city='BEVERLY HILLS', state='CA')"
    with pytest.raises(AttributeError):
        place.city = "ELSEWHERE"
    assert place == Place(zip="90210", city="BEVERLY HILLS", state="CA")
    assert hash(place) == hash(Place("90210", "BEVERLY HILLS", "CA"))
    assert not dataclasses.is_dataclass(place) and isinstance(place, tuple)


def test_data_date(idx):
    # The date of the bundled data's newest source.
    assert idx.data_date == datetime.date(2026, 3, 11)


@pytest.mark.parametrize(
    "method, args",
    [
        ("lookup", ("902100",)),
        ("lookup", ("abcde",)),
        ("lookup", ("-9021",)),
        ("lookup", ("90210-12",)),
        ("lookup", ("",)),
        ("zips", ("Beverly Hills", "C")),
        ("zips", ("Beverly Hills", "Californ")),
        ("zips_of_state", ("",)),
        ("cities", ("Q",)),
        ("state_name", ("N",)),
        ("state_name", ("NEW YORK",)),
        ("state_code", ("",)),
        ("lookup", ("90210\0",)),
    ],
)
def test_malformed_arguments_raise_value_error(idx, method, args):
    with pytest.raises(ValueError):
        getattr(idx, method)(*args)


def test_malformed_texts_carry_the_result_code(idx):
    with pytest.raises(qvxconv.InvalidArgumentError) as raised:
        idx.lookup("9021a")
    assert raised.value.code == 103 and raised.value.subject == "9021a"
    with pytest.raises(qvxconv.InvalidArgumentError) as raised:
        idx.zips("Beverly Hills", "Q")
    assert raised.value.code == 101


@pytest.mark.parametrize("argument", [90210, None, ["90210"]])
def test_arguments_of_other_types_raise_type_error(idx, argument):
    with pytest.raises(TypeError):
        idx.lookup(argument)


def test_lookup_takes_zip_by_position_or_keyword_only(idx):
    assert idx.lookup(zip="90210") == idx.lookup("90210")
    for args, kwargs in [((), {}), (("90210", "CA"), {}), ((), {"code": "90210"}),
                         (("90210",), {"zip": "90210"})]:
        with pytest.raises(TypeError):
            idx.lookup(*args, **kwargs)


def test_lookup_on_an_uninitialised_subclass_raises_type_error():
    class Unopened(qvxconv.Index):
        def __init__(self):  # never calls Index.__init__
            pass

    with pytest.raises(TypeError):
        Unopened().lookup("90210")


def test_context_manager_closes():
    with qvxconv.open() as index:
        assert not index.closed and index.lookup("90210") is not None
    assert index.closed and "closed" in repr(index)
    with pytest.raises(ValueError, match="closed"):
        index.lookup("90210")
    with pytest.raises(ValueError, match="closed"):
        index.data_date
    index.close()  # a second close does nothing


def test_open_accepts_path_objects():
    with qvxconv.open(qvxconv.default_index_path()) as index:
        assert index.lookup("90210").city == "BEVERLY HILLS"
        assert index.path == str(qvxconv.default_index_path())
