"""The records that the package hands out."""

from __future__ import annotations

import datetime
from typing import NamedTuple

# The geography of a Place whose index has no positions, or that was made
# without them: latitude, longitude, county, county_fips, other_names.
_NO_GEOGRAPHY = (None, None, None, None, ())


class _PlaceFields(NamedTuple):
    zip: str
    city: str
    state: str


class Place(_PlaceFields):
    """The place of a ZIP code: the ZIP code, its city and its state's code.

    An immutable named tuple of those three: ``place.city`` and
    ``zip, city, state = place`` both work, and equality, hashing and repr
    look at them only.

    When the index has a companion file of positions, the place also carries
    latitude and longitude (degrees, floats), county (its name), county_fips
    (five digits) and other_names (older names of the city, a tuple of
    texts). Each is None (other_names an empty tuple) when unknown.
    """

    # No __slots__: the geography lives in the instance's __dict__, under
    # "_geo", so that the tuple stays (zip, city, state).

    def __new__(cls, zip: str, city: str, state: str, latitude: float | None = None,
                longitude: float | None = None, county: str | None = None,
                county_fips: str | None = None, other_names: tuple[str, ...] = ()) -> Place:
        place = super().__new__(cls, zip, city, state)
        geography = (latitude, longitude, county, county_fips, tuple(other_names))
        if geography != _NO_GEOGRAPHY:
            place._geo = geography
        return place

    @property
    def latitude(self) -> float | None:
        """Latitude in degrees, or None when unknown."""
        return self.__dict__.get("_geo", _NO_GEOGRAPHY)[0]

    @property
    def longitude(self) -> float | None:
        """Longitude in degrees, or None when unknown."""
        return self.__dict__.get("_geo", _NO_GEOGRAPHY)[1]

    @property
    def county(self) -> str | None:
        """The name of the county, or None when unknown."""
        return self.__dict__.get("_geo", _NO_GEOGRAPHY)[2]

    @property
    def county_fips(self) -> str | None:
        """The county's five-digit FIPS code (state and county), or None."""
        return self.__dict__.get("_geo", _NO_GEOGRAPHY)[3]

    @property
    def other_names(self) -> tuple[str, ...]:
        """Older names of the city, ascending; empty when none are known."""
        return self.__dict__.get("_geo", _NO_GEOGRAPHY)[4]


class CheckResult(NamedTuple):
    """The verdict on one address row (ZIP code, city, state).

    status is "ok", "fixable" (one correction makes the row right: the
    corrected texts are zip_expected, city_expected and state_expected, each
    empty when the fix leaves that field as it is) or "invalid"; reason names
    the fault ("city_misspelled", "zip_padded: read 2134 as 02134"; empty when
    ok); suggestion names what a person most likely meant, "CITY, ST" or ZIP
    codes, several joined by " or ", when the row is invalid and such a thing
    exists. Absent texts are "".
    """

    status: str
    reason: str
    zip_expected: str
    city_expected: str
    state_expected: str
    suggestion: str


class County(NamedTuple):
    """The county of a ZIP code: its name, its five-digit FIPS code (state and
    county) and its state's code. name or fips is "" when the data gives only
    the other."""

    name: str
    fips: str
    state: str


class DataSource(NamedTuple):
    """One source of an index's geographic data, as ``qvx info`` lists it:
    its name, its date (a datetime.date), how many rows it gave, its licence
    and the credit it asks for ("" when none)."""

    name: str
    date: "datetime.date"
    rows: int
    licence: str
    credit: str


class Matches(list):
    """A list of answers (ZIP codes, state codes) that also carries, when it is
    empty, the places the asked name most likely meant: ``suggestions``, a
    list of "CITY, ST" texts, nearest first, the same as the qvx tool's "did
    you mean" (and the "did_you_mean" of its JSON answers). It is a plain
    list otherwise: ``if not idx.zips(city, state)`` works as before."""

    suggestions: list[str]

    def __init__(self, items=(), suggestions=()) -> None:
        super().__init__(items)
        self.suggestions = list(suggestions)

    def __reduce__(self):
        return (type(self), (list(self), self.suggestions))
