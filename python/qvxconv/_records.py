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
