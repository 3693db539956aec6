"""Writes the index of the fixture batch with the command line, opens index.html in headless
Chromium, clicks column headers and checks that the rows are reordered, and that the crosses
past the first few wait behind a closed "…".

    check_index_page.py CORVANE TESTDATA_FOLDER [--screenshot PNG PED_FOLDER [OPTION...]]

With --screenshot it writes a picture of the index of the PED files in PED_FOLDER instead,
run with the further options of the command line (such as --dam FILE).
"""

import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[4] / "report" / "browser"))
import chromium  # noqa: E402

SKIP = 77

# Clicks headers one after another and records the order of the rows after each click.
CLICKS = r"""
function column(table, i) {
  return Array.prototype.map.call(document.querySelectorAll(table + ' tbody tr'),
                                  function (row) { return row.cells[i].textContent; });
}
function click(table, i) {
  document.querySelectorAll(table + ' thead th')[i].click();
  return column(table, 1);
}
var details = document.querySelector('#horses details');
var seen = {
  start: column('#horses', 1),
  detailsOpen: details.open,
  hidden: details.textContent,
  kindsUp: click('#horses', 2),
  kindsDown: click('#horses', 2),
  byName: click('#horses', 1),
  balanceUp: click('#horses', 5),
  backToRunOrder: click('#horses', 0)
};
document.querySelectorAll('#crosses thead th')[0].click();
seen.crossHorses = column('#crosses', 0);
seen
"""

COMMA = 'Comma, "Quote"'
EXPECTED = {
    "start": [COMMA, "<B&>", "ディー"],
    "detailsOpen": False,
    "hidden": "…Pharos 5×5 (6.250 %)",
    "kindsUp": ["ディー", "<B&>", COMMA],  # 0, 2, 4 crosses
    "kindsDown": [COMMA, "<B&>", "ディー"],
    "byName": ["<B&>", COMMA, "ディー"],
    "balanceUp": ["ディー", "<B&>", COMMA],  # 0-0-0-0, 3-0-4-3, 9-5-4-7
    "backToRunOrder": [COMMA, "<B&>", "ディー"],
    "crossHorses": ["Hyperion", "Pharos", "S&am", "Tourbillon", "Xenon, Xenia"],
}


# The index of a run of matings: the other parent in the third column, 弱点・欠点 sorted by
# the two counts together.
MATING_CLICKS = r"""
function column(i) {
  return Array.prototype.map.call(document.querySelectorAll('#horses tbody tr'),
                                  function (row) { return row.cells[i].textContent; });
}
function click(i) {
  document.querySelectorAll('#horses thead th')[i].click();
  return column(1);
}
({
  heading: document.querySelector('h1').textContent,
  otherHeading: document.querySelectorAll('#horses thead th')[2].textContent,
  start: column(1),
  badUp: click(5),
  badDown: click(5),
  byStallion: click(2),
  backToRunOrder: click(0)
})
"""

A_B, B_B, D_B = COMMA + "×<B&>", "<B&>×<B&>", "ディー×<B&>"
MATING_EXPECTED = {
    "heading": "<B&> の配合一覧",
    "otherHeading": "種牡馬",
    "start": [A_B, B_B, D_B],  # 30, 32 and 32 弱点・欠点; then 2 kinds of crosses before 0
    "badUp": [A_B, B_B, D_B],
    "badDown": [B_B, D_B, A_B],
    "byStallion": [B_B, A_B, D_B],
    "backToRunOrder": [A_B, B_B, D_B],
}


def write_index(corvane, peds, folder, options=(), page="index.html"):
    out = Path(folder) / "out"
    subprocess.run([str(Path(corvane).resolve()), "-q", "-o", str(out), *options,
                    str(Path(peds).resolve())], cwd=folder, check=True)
    return out / page


def main(argv):
    corvane, testdata = argv[1], argv[2]
    try:
        chromium.executable()
    except chromium.ChromiumMissing as missing:
        print(f"skipped: {missing}")
        return SKIP
    with tempfile.TemporaryDirectory(prefix="corvane-index-") as folder:
        if len(argv) >= 6 and argv[3] == "--screenshot":
            options = [str(Path(a).resolve()) if Path(a).is_file() else a for a in argv[6:]]
            chromium.screenshot(write_index(corvane, argv[5], folder, options), argv[4], 1100, 560)
            return 0
        seen = chromium.probe(write_index(corvane, testdata, folder), CLICKS)
        mating_folder = Path(folder) / "matings"
        mating_folder.mkdir()
        dam = str(Path(testdata, "B.PED").resolve())
        mating_seen = chromium.probe(
            write_index(corvane, testdata, mating_folder, ["--dam", dam], "B-matings.html"),
            MATING_CLICKS)
    failures = [f"{key}: {seen.get(key)!r}, expected {value!r}"
                for key, value in EXPECTED.items() if seen.get(key) != value]
    failures += [f"matings {key}: {mating_seen.get(key)!r}, expected {value!r}"
                 for key, value in MATING_EXPECTED.items() if mating_seen.get(key) != value]
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
