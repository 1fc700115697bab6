"""Tests of scripts/merge_data.py: small GeoNames and 2018 tables with one row
for each rule of the merge, the input faults it refuses, and the bundled
data/us-zipcodes.csv made again from data/sources/."""

from __future__ import annotations

import pathlib
import subprocess
import sys

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
SCRIPT = ROOT / "scripts" / "merge_data.py"
SOURCES = ROOT / "data" / "sources"
BUNDLED = ROOT / "data" / "us-zipcodes.csv"


def geo_line(zip_code, place, state_name, state, county, county_code, lat, lon, accuracy="4"):
    return "\t".join(["US", zip_code, place, state_name, state, county, county_code, "", "", lat,
                      lon, accuracy]) + "\n"


# Out of ZIP order on purpose: the output is sorted.
GEONAMES = "".join([
    geo_line("93675", "Yokuts", "California", "CA", "Fresno", "019", "36.7071", "-119.1814"),
    geo_line("90210", "Beverly Hills", "California", "CA", "Los Angeles", "037", "34.0901",
             "-118.4065"),
    # A repeated ZIP code: the row naming its state is kept although it comes second.
    geo_line("96860", "FPO AA", "", "", "", "", "21.3448", "-157.9774"),
    geo_line("96860", "Jbphh", "Hawaii", "HI", "Honolulu", "003", "21.316", "-157.8677", "1"),
    # A repeated ZIP code where both rows name a state: the first is kept.
    geo_line("01001", "Agawam", "Massachusetts", "MA", "Hampden", "013", "42.0702", "-72.6227"),
    geo_line("01001", "Feeding Hills", "Massachusetts", "MA", "Hampden", "013", "42.07", "-72.67"),
    # Armed forces: the code ends the place name, but the ZIP range decides.
    geo_line("09001", "APO AE", "", "", "", "", "38.1105", "15.6613", ""),
    geo_line("96201", "APO AA", "", "", "", "", "37.5", "127", ""),
    geo_line("34001", "FPO AA", "", "", "", "", "25.8", "-80.2", ""),
    geo_line("96365", "APO STA", "", "", "", "", "26.3652", "127.7586", ""),
    # No county FIPS code outside the Census' counties; county names in UTF-8.
    geo_line("96960", "Marshall Islands", "Marshall Islands", "MH", "Marshall Islands", "020",
            "7.1128", "171.237", "1"),
    geo_line("87936", "Garfield", "New Mexico", "NM", "Do\u00f1a Ana", "013", "32.7557",
            "-107.2704"),
])

LEGACY = """zip,city,state,latitude,longitude
00601,Adjuntas,PR,18.16,-66.72
01001,Agawam,MA,42.06,-72.61
09001,Apo,AE,0,0
09002,Apo,AE,0,0
09003,Apo,AE,50.1,0
19887,Wilmington,DE,39.81,-75.5
34002,Fpo,AA,,
72189,"American Greeting Card, Inc",AR,35.1,-92.4
90210,BEVERLY   hills,CA,34.09,-118.41
93675,Squaw Valley,CA,36.74,-119.24
96201,Dpo,AP,37.5,127
96860,J B P H H,HI,21.3448,-157.9774
"""

EXPECTED = """zip,city,state,latitude,longitude,county,county_fips,other_names,source
00601,Adjuntas,PR,18.16,-66.72,,,,2018
01001,Agawam,MA,42.0702,-72.6227,Hampden,25013,Feeding Hills,geonames
09001,APO,AE,38.1105,15.6613,,,,geonames
09002,Apo,AE,,,,,,2018
09003,Apo,AE,,,,,,2018
19887,Wilmington,DE,39.81,-75.5,,,,2018
34001,FPO,AA,25.8,-80.2,,,,geonames
34002,Fpo,AA,,,,,,2018
72189,"American Greeting Card, Inc",AR,35.1,-92.4,,,,2018
87936,Garfield,NM,32.7557,-107.2704,Do\u00f1a Ana,35013,,geonames
90210,Beverly Hills,CA,34.0901,-118.4065,Los Angeles,06037,,geonames
93675,Yokuts,CA,36.7071,-119.1814,Fresno,06019,Squaw Valley,geonames
96201,APO,AP,37.5,127,,,Dpo,geonames
96365,APO STA,AP,26.3652,127.7586,,,,geonames
96860,Jbphh,HI,21.316,-157.8677,Honolulu,15003,J B P H H|FPO,geonames
96960,Marshall Islands,MH,7.1128,171.237,Marshall Islands,,,geonames
"""


def run_merge(tmp_path, geonames, legacy, output=None):
    geo_path, legacy_path = tmp_path / "geonames.tsv", tmp_path / "legacy.csv"
    # A str is written as UTF-8; bytes as they are, to give the script text that is no UTF-8.
    geo_path.write_bytes(geonames if isinstance(geonames, bytes) else geonames.encode("utf-8"))
    legacy_path.write_text(legacy, encoding="utf-8")
    output = output or tmp_path / "merged.csv"
    return subprocess.run(
        [sys.executable, str(SCRIPT), "--geonames", str(geo_path), "--legacy", str(legacy_path),
         "--output", str(output)],
        capture_output=True, text=True, timeout=120, check=False)


def test_merge_applies_every_rule(tmp_path):
    done = run_merge(tmp_path, GEONAMES, LEGACY)
    assert done.returncode == 0, done.stderr
    assert (tmp_path / "merged.csv").read_bytes() == EXPECTED.encode("utf-8")


def test_summary_counts_what_was_merged(tmp_path):
    done = run_merge(tmp_path, GEONAMES, LEGACY)
    assert done.returncode == 0, done.stderr
    for line in [
            "geonames.tsv: 12 rows",
            "repeated ZIP codes: 2 (96860, 01001)",
            "armed-forces rows (no state given): 5; state from the ZIP range against the place "
            "name: 2\n",
            "ZIP codes without a county FIPS code: 5",
            "legacy.csv: 12 rows",
            "added with source 2018: 6, of which without a position: 3",
            "cities named differently (the 2018 name kept in other_names): 3",
            "states that differ from the 2018 table: 0",
            "merged.csv: 16 rows, 10 from GeoNames, 6 from 2018"]:
        assert line in done.stderr


def test_summary_names_a_state_that_differs(tmp_path):
    legacy = "zip,city,state,latitude,longitude\n90210,Beverly Hills,NV,1,1\n"
    done = run_merge(tmp_path, GEONAMES, legacy)
    assert done.returncode == 0, done.stderr
    assert "states that differ from the 2018 table: 1 (90210)" in done.stderr


@pytest.mark.parametrize("geonames, legacy, message", [
    (GEONAMES + "US\t12345\tShort\n", LEGACY, "geonames.tsv:13: 3 fields, a GeoNames row has 12"),
    (geo_line("1234", "Nowhere", "Ohio", "OH", "", "", "1", "1"), LEGACY,
     "geonames.tsv:1: ZIP code '1234' is not five digits"),
    (geo_line("12345", "Nowhere", "", "", "", "", "1", "1"), LEGACY,
     "geonames.tsv:1: no state: 'Nowhere' ends in no armed-forces code and ZIP code 12345 lies "
     "in no armed-forces range"),
    (GEONAMES, "zip,city,state,latitude\n00601,Adjuntas,PR,18.16\n",
     "legacy.csv: the header lacks the column(s) longitude"),
    (GEONAMES, LEGACY + "00601,Adjuntas,PR,18.16,-66.72\n",
     "legacy.csv:14: ZIP code 00601 appears a second time"),
    (GEONAMES, LEGACY + "00602,Aguada\n", "legacy.csv:14: the row has fewer fields"),
    (GEONAMES, LEGACY + "6O1,Typo,PR,1,1\n", "legacy.csv:14: ZIP code '6O1' is not five digits"),
    (GEONAMES.encode("utf-8") + b"US\t12345\tK\xf6ln\n", LEGACY,
     "geonames.tsv: 'utf-8' codec can't decode"),
])
def test_refuses_faulty_input(tmp_path, geonames, legacy, message):
    output = tmp_path / "merged.csv"
    done = run_merge(tmp_path, geonames, legacy, output)
    assert done.returncode == 1
    assert message in done.stderr
    assert not output.exists()


def test_bundled_table_is_the_merge_of_its_sources(tmp_path):
    geonames = sorted(SOURCES.glob("geonames-us-*.tsv"))
    assert len(geonames) == 1, f"expected one GeoNames file in {SOURCES}, found {geonames}"
    output = tmp_path / "us-zipcodes.csv"
    done = subprocess.run(
        [sys.executable, str(SCRIPT), "--geonames", str(geonames[0]), "--legacy",
         str(SOURCES / "us-zipcodes-2018.csv"), "--output", str(output)],
        capture_output=True, text=True, timeout=300, check=False)
    assert done.returncode == 0, done.stderr
    assert output.read_bytes() == BUNDLED.read_bytes()


def test_state_fips_codes_are_those_of_qvx_build():
    """The merge and `qvx build` of a GeoNames file complete county codes from
    the same state FIPS codes: the script's table and the host layer's."""
    import importlib.util
    import re

    found = importlib.util.spec_from_file_location("merge_data", SCRIPT)
    module = importlib.util.module_from_spec(found)
    sys.modules["merge_data"] = module  # its dataclasses look themselves up there
    found.loader.exec_module(module)
    source = (ROOT / "host" / "text" / "state_fips.cc").read_text(encoding="utf-8")
    built = dict(re.findall(r'\{"([A-Z]{2})", "(\d\d)"\}', source))
    assert built == module.STATE_FIPS
