"""The records that the package hands out."""

from typing import NamedTuple


class Place(NamedTuple):
    """The place of a ZIP code: the ZIP code, its city and its state's code.

    An immutable named tuple: ``place.city`` and ``zip, city, state = place``
    both work.
    """

    zip: str
    city: str
    state: str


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
