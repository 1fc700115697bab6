"""The exceptions of the package.

Every failure of the library carries its result code (``code``), the code's
meaning in words (``description``) and what failed (``subject``: a path or a
text, or None). They all derive from QvxError; those about files derive from
OSError as well, and InvalidArgumentError from ValueError.
"""

from __future__ import annotations


class QvxError(Exception):
    """A failure reported by the library, with its result code."""

    def __init__(self, code: int, description: str, subject: str | None = None) -> None:
        self.code = code
        self.description = description
        self.subject = subject
        super().__init__(self._message())

    def _message(self) -> str:
        text = f"{self.description} (result {self.code})"
        return f"{self.subject}: {text}" if self.subject else text

    def __str__(self) -> str:
        return self._message()

    def __reduce__(self):  # keeps the three fields across processes (pickle)
        return (type(self), (self.code, self.description, self.subject))


class InvalidArgumentError(QvxError, ValueError):
    """A malformed ZIP code, city or state text (results 101, 102, 103)."""


class IndexFileError(QvxError, OSError):
    """The index file cannot be found or read (result -4)."""

    def __init__(self, code: int, description: str, subject: str | None = None) -> None:
        super().__init__(code, description, subject)
        self.filename = subject


class IndexFormatError(QvxError):
    """The file is not an index, or a damaged, truncated or newer one
    (results -3, 111, 112, 113)."""


class BuildError(QvxError):
    """The library refused to build an index. The code is a build result:
    -1 the data is not valid for an index, -2 out of memory, 2 no records."""


class InputError(BuildError, ValueError):
    """The input cannot make an index: rows with faults, a file that is not a
    table, too many ZIP codes. The description is the build's report, the
    lines ``qvx build`` prints for the same input, every fault among them."""

    def _message(self) -> str:
        return self.description


class IndexWriteError(BuildError, OSError):
    """The index file cannot be written (build result -3)."""

    def __init__(self, code: int, description: str, subject: str | None = None) -> None:
        super().__init__(code, description, subject)
        self.filename = subject


class GeographyError(QvxError):
    """A geographic question (positions, distances, counties) that the index
    cannot answer. No result code of the library is behind it: code is 0."""

    def _message(self) -> str:
        return f"{self.subject}: {self.description}" if self.subject else self.description


class NoPositionsError(GeographyError, LookupError):
    """The index has no companion file of positions (X.qvxgeo beside X.qvx):
    "no positions in this index", as the qvx tool says."""


class UnknownPositionError(GeographyError, LookupError):
    """A ZIP code that the index's geography does not place: not in the data
    ("not found") or known without a position ("no known position"). subject
    is the ZIP code."""


class GeographyFileError(GeographyError, OSError):
    """The companion file of positions cannot be read, is damaged or newer,
    or was built for another index. The description names the file, as the
    qvx tool's message does."""
