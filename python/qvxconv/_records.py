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
    corrected city and state are city_expected and state_expected) or
    "invalid"; reason says why in words (empty when ok); suggestion names the
    place a person most likely meant, "CITY, ST" or two joined by " or ", when
    the row is invalid and such a place exists. Absent texts are "".
    """

    status: str
    reason: str
    city_expected: str
    state_expected: str
    suggestion: str
