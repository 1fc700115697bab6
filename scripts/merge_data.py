#!/usr/bin/python3
"""Writes the bundled ZIP code table from its two sources.

    scripts/merge_data.py --geonames data/sources/geonames-us-2026-03-11.tsv \\
        --legacy data/sources/us-zipcodes-2018.csv --output data/us-zipcodes.csv

The GeoNames postal code file of the United States gives most rows; the 2018
table adds the ZIP codes GeoNames lacks (territories, armed-forces codes,
unique ZIP codes of organisations) and the older city names. The output has
the columns of OUTPUT_COLUMNS, one row per ZIP code, sorted by ZIP code, in
UTF-8 with Unix line ends and quotes only where a field needs them. The same
inputs always give the same bytes. A summary of what was merged goes to
standard error; data/README.md explains the rules.

Standard library only: it runs on a bare Debian /usr/bin/python3.
"""

from __future__ import annotations

import argparse
import csv
import dataclasses
import pathlib
import sys

OUTPUT_COLUMNS = ("zip", "city", "state", "latitude", "longitude", "county", "county_fips",
                  "other_names", "source")
LEGACY_COLUMNS = ("zip", "city", "state", "latitude", "longitude")
GEONAMES_FIELD_COUNT = 12
ARMED_FORCES_CODES = ("AA", "AE", "AP")
NAME_SEPARATOR = "|"

# Two-digit FIPS codes of the states and of the areas the Census divides into
# counties. The freely associated states (FM, MH, PW) have no counties there,
# so their rows get no county code.
STATE_FIPS = {
    "AL": "01", "AK": "02", "AZ": "04", "AR": "05", "CA": "06", "CO": "08", "CT": "09",
    "DE": "10", "DC": "11", "FL": "12", "GA": "13", "HI": "15", "ID": "16", "IL": "17",
    "IN": "18", "IA": "19", "KS": "20", "KY": "21", "LA": "22", "ME": "23", "MD": "24",
    "MA": "25", "MI": "26", "MN": "27", "MS": "28", "MO": "29", "MT": "30", "NE": "31",
    "NV": "32", "NH": "33", "NJ": "34", "NM": "35", "NY": "36", "NC": "37", "ND": "38",
    "OH": "39", "OK": "40", "OR": "41", "PA": "42", "RI": "44", "SC": "45", "SD": "46",
    "TN": "47", "TX": "48", "UT": "49", "VT": "50", "VA": "51", "WA": "53", "WV": "54",
    "WI": "55", "WY": "56", "AS": "60", "GU": "66", "MP": "69", "PR": "72", "UM": "74",
    "VI": "78",
}

# The armed-forces code of each ZIP code range the post office gives to
# military mail: 090-098 Europe (AE), 340 the Americas (AA), 962-966 the
# Pacific (AP). GeoNames writes "APO AA" or "FPO AA" for most Pacific codes
# and "APO AA" for some European ones, so its place name alone is not enough.
ARMED_FORCES_RANGES = (("090", "098", "AE"), ("340", "340", "AA"), ("962", "966", "AP"))


class InputError(Exception):
    """A source file that cannot be read as the merge expects."""


@dataclasses.dataclass
class GeoRow:
    zip: str
    city: str
    state: str
    latitude: str
    longitude: str
    county: str
    county_fips: str
    names_its_state: bool  # GeoNames gave the state code itself


@dataclasses.dataclass
class LegacyRow:
    zip: str
    city: str
    state: str
    latitude: str
    longitude: str


@dataclasses.dataclass
class Summary:
    geo_rows: int = 0
    repeated_zips: list[str] = dataclasses.field(default_factory=list)
    armed_forces_rows: int = 0
    state_from_range: int = 0  # the place name's code disagreed with the ZIP range
    county_fips_missing: int = 0
    legacy_rows: int = 0
    legacy_added: int = 0
    legacy_no_position: int = 0
    renamed_cities: int = 0
    state_differs: list[str] = dataclasses.field(default_factory=list)


def fold_name(name: str) -> str:
    """The form in which two city names are compared: no letter case, one space between words."""
    return " ".join(name.split()).casefold()


def check_zip(zip_code: str, where: str) -> str:
    if len(zip_code) != 5 or not zip_code.isascii() or not zip_code.isdigit():
        raise InputError(f"{where}: ZIP code {zip_code!r} is not five digits")
    return zip_code


def armed_forces_range_code(zip_code: str) -> str:
    prefix = zip_code[:3]
    for first, last, code in ARMED_FORCES_RANGES:
        if first <= prefix <= last:
            return code
    return ""


def split_armed_forces_place(place: str) -> tuple[str, str]:
    """'FPO AE' -> ('FPO', 'AE'); a place whose last word is no armed-forces code stays whole."""
    words = place.split()
    if len(words) > 1 and words[-1] in ARMED_FORCES_CODES:
        return " ".join(words[:-1]), words[-1]
    return place, ""


def county_fips_of(state: str, county_code: str) -> str:
    state_code = STATE_FIPS.get(state)
    if state_code is None or len(county_code) != 3 or not county_code.isdigit():
        return ""
    return state_code + county_code


def read_geonames(path: pathlib.Path, summary: Summary) -> list[GeoRow]:
    """Every row of a GeoNames postal code file (tab-separated, no header), in file order."""
    rows = []
    with path.open(encoding="utf-8", newline="") as file:
        for number, line in enumerate(file, start=1):
            fields = line.rstrip("\r\n").split("\t")
            where = f"{path}:{number}"
            if fields == [""]:
                continue
            if len(fields) != GEONAMES_FIELD_COUNT:
                raise InputError(f"{where}: {len(fields)} fields, a GeoNames row has "
                                 f"{GEONAMES_FIELD_COUNT}")
            rows.append(geo_row_of(fields, where, summary))
    summary.geo_rows = len(rows)
    return rows


def geo_row_of(fields: list[str], where: str, summary: Summary) -> GeoRow:
    zip_code = check_zip(fields[1].strip(), where)
    city, state = fields[2].strip(), fields[4].strip()
    names_its_state = bool(state)
    if not names_its_state:
        # An armed-forces row: the code ends the place name ("APO AE"), but the
        # ZIP code's range decides where the two disagree.
        summary.armed_forces_rows += 1
        city, place_code = split_armed_forces_place(city)
        range_code = armed_forces_range_code(zip_code)
        state = range_code or place_code
        if range_code and range_code != place_code:
            summary.state_from_range += 1
        if not state:
            raise InputError(f"{where}: no state: {fields[2].strip()!r} ends in no armed-forces "
                             f"code and ZIP code {zip_code} lies in no armed-forces range")
    fips = county_fips_of(state, fields[6].strip()) if names_its_state else ""
    return GeoRow(zip=zip_code, city=city, state=state, latitude=fields[9].strip(),
                  longitude=fields[10].strip(), county=fields[5].strip(), county_fips=fips,
                  names_its_state=names_its_state)


def read_legacy(path: pathlib.Path, summary: Summary) -> dict[str, LegacyRow]:
    """The 2018 table by ZIP code: a CSV file with a header naming LEGACY_COLUMNS."""
    rows: dict[str, LegacyRow] = {}
    with path.open(encoding="utf-8", newline="") as file:
        reader = csv.DictReader(file)
        missing = [name for name in LEGACY_COLUMNS if name not in (reader.fieldnames or [])]
        if missing:
            raise InputError(f"{path}: the header lacks the column(s) {', '.join(missing)}")
        for record in reader:
            where = f"{path}:{reader.line_num}"
            if any(record[name] is None for name in LEGACY_COLUMNS):
                raise InputError(f"{where}: the row has fewer fields than the header")
            row = LegacyRow(*(record[name].strip() for name in LEGACY_COLUMNS))
            check_zip(row.zip, where)
            if row.zip in rows:
                raise InputError(f"{where}: ZIP code {row.zip} appears a second time")
            rows[row.zip] = row
    summary.legacy_rows = len(rows)
    return rows


def known_position(latitude: str, longitude: str) -> bool:
    """The 2018 table writes 0 (or nothing) where it knows no position."""
    try:
        return float(latitude) != 0 and float(longitude) != 0
    except ValueError:
        return False


def pick_geo_rows(rows: list[GeoRow],
                  summary: Summary) -> tuple[dict[str, GeoRow], dict[str, list[str]]]:
    """One row per ZIP code. Of several, a row that names its state beats an
    armed-forces row without one; otherwise the first in the file stays. The
    cities of the rows left out are returned as other names of the ZIP code."""
    kept: dict[str, GeoRow] = {}
    dropped_names: dict[str, list[str]] = {}
    for row in rows:
        first = kept.get(row.zip)
        if first is None:
            kept[row.zip] = row
            continue
        if row.zip not in dropped_names:
            summary.repeated_zips.append(row.zip)
            dropped_names[row.zip] = []
        if row.names_its_state and not first.names_its_state:
            kept[row.zip], row = row, first
        dropped_names[row.zip].append(row.city)
    return kept, dropped_names


def join_other_names(city: str, candidates: list[str]) -> str:
    """The names that differ from the city and from each other, in the order given."""
    seen = {fold_name(city)}
    names = []
    for name in candidates:
        if fold_name(name) not in seen:
            seen.add(fold_name(name))
            names.append(name)
    return NAME_SEPARATOR.join(names)


def geo_output_row(row: GeoRow, legacy: LegacyRow | None, dropped: list[str],
                   summary: Summary) -> list[str]:
    candidates = list(dropped)
    if not row.county_fips:
        summary.county_fips_missing += 1
    if legacy is not None:
        if fold_name(legacy.city) != fold_name(row.city):
            summary.renamed_cities += 1
        if legacy.state != row.state:
            summary.state_differs.append(row.zip)
        candidates.insert(0, legacy.city)
    return [row.zip, row.city, row.state, row.latitude, row.longitude, row.county, row.county_fips,
            join_other_names(row.city, candidates), "geonames"]


def legacy_output_row(row: LegacyRow, summary: Summary) -> list[str]:
    summary.legacy_added += 1
    latitude, longitude = row.latitude, row.longitude
    if not known_position(latitude, longitude):
        summary.legacy_no_position += 1
        latitude = longitude = ""
    return [row.zip, row.city, row.state, latitude, longitude, "", "", "", "2018"]


def merge(geo_rows: list[GeoRow], legacy: dict[str, LegacyRow],
          summary: Summary) -> list[list[str]]:
    """The output rows, sorted by ZIP code."""
    kept, dropped_names = pick_geo_rows(geo_rows, summary)
    output = [geo_output_row(row, legacy.get(zip_code), dropped_names.get(zip_code, []), summary)
              for zip_code, row in kept.items()]
    output += [legacy_output_row(row, summary)
               for zip_code, row in legacy.items() if zip_code not in kept]
    output.sort(key=lambda fields: fields[0])
    return output


def read_source(reader, path: pathlib.Path, summary: Summary):
    """reader(path, summary), with a text that is no UTF-8 or no CSV told as an InputError."""
    try:
        return reader(path, summary)
    except (UnicodeDecodeError, csv.Error) as error:
        raise InputError(f"{path}: {error}") from error


def write_table(path: pathlib.Path, rows: list[list[str]]) -> None:
    with path.open("w", encoding="utf-8", newline="") as file:
        writer = csv.writer(file, lineterminator="\n", quoting=csv.QUOTE_MINIMAL)
        writer.writerow(OUTPUT_COLUMNS)
        writer.writerows(rows)


def describe(summary: Summary, geo_path: pathlib.Path, legacy_path: pathlib.Path,
             output_path: pathlib.Path, output_rows: int) -> str:
    repeated = ", ".join(summary.repeated_zips) or "none"
    lines = [
        f"{geo_path}: {summary.geo_rows} rows",
        f"  repeated ZIP codes: {len(summary.repeated_zips)} ({repeated}); kept the row that names "
        "its state, else the first; the others' cities went to other_names",
        f"  armed-forces rows (no state given): {summary.armed_forces_rows}; state from the ZIP "
        f"range against the place name: {summary.state_from_range}",
        f"  ZIP codes without a county FIPS code: {summary.county_fips_missing}",
        f"{legacy_path}: {summary.legacy_rows} rows",
        f"  ZIP codes GeoNames lacks, added with source 2018: {summary.legacy_added}, of which "
        f"without a position: {summary.legacy_no_position}",
        f"  cities named differently (the 2018 name kept in other_names): "
        f"{summary.renamed_cities}",
        f"  states that differ from the 2018 table: {len(summary.state_differs)}"
        + (f" ({', '.join(summary.state_differs)})" if summary.state_differs else ""),
        f"wrote {output_path}: {output_rows} rows, {output_rows - summary.legacy_added} from "
        f"GeoNames, {summary.legacy_added} from 2018",
    ]
    return "\n".join(lines) + "\n"


def main(argv: list[str] | None = None) -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--geonames", type=pathlib.Path, required=True,
                        help="GeoNames postal code file of the US (tab-separated, 12 columns)")
    parser.add_argument("--legacy", type=pathlib.Path, required=True,
                        help="the 2018 table: CSV with zip,city,state,latitude,longitude")
    parser.add_argument("--output", type=pathlib.Path, required=True, help="the CSV to write")
    args = parser.parse_args(argv)
    summary = Summary()
    try:
        geo_rows = read_source(read_geonames, args.geonames, summary)
        legacy = read_source(read_legacy, args.legacy, summary)
    except (InputError, OSError) as error:
        print(f"merge_data: {error}", file=sys.stderr)
        return 1
    rows = merge(geo_rows, legacy, summary)
    try:
        write_table(args.output, rows)
    except OSError as error:
        print(f"merge_data: {error}", file=sys.stderr)
        return 1
    sys.stderr.write(describe(summary, args.geonames, args.legacy, args.output, len(rows)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
