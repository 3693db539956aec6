"""Writes the index of the fixture batch with the command line, opens index.html in headless
Chromium, clicks column headers and checks that the rows are reordered, and that the crosses
past the first few wait behind a closed "…"; then the same for the index of a run of matings,
whose close matings stay a group of their own when sorted and whose grid of crosses does not
sort.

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
  return Array.prototype.map.call(document.querySelectorAll(table + ' tbody:not(.group) tr'),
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
  inbreedingUp: click('#horses', 6),
  completenessUp: click('#horses', 7),
  unknownDown: (click('#horses', 8), click('#horses', 8)),
  strongestUp: click('#horses', 9),
  cautionUp: click('#horses', 10),
  figures: Array.prototype.map.call(document.querySelectorAll('#horses tbody tr'),
                                    function (row) {
    return [6, 7, 8, 9, 10].map(function (i) { return row.cells[i].textContent; }).join('|');
  }),
  backToRunOrder: click('#horses', 0)
};
document.querySelectorAll('#crosses thead th')[0].click();
seen.crossHorses = column('#crosses', 0);
seen
"""

COMMA = 'Comma, "Quote"'
EXPECTED = {
    "start": [COMMA, "<B&>", "ディー", "Eve"],
    "detailsOpen": False,
    "hidden": "…Pharos 5×5 (6.250 %)",
    "kindsUp": ["ディー", "Eve", "<B&>", COMMA],  # 0, 1, 2, 4 crosses
    "kindsDown": [COMMA, "<B&>", "Eve", "ディー"],
    "byName": ["<B&>", COMMA, "Eve", "ディー"],
    "balanceUp": ["ディー", "<B&>", "Eve", COMMA],  # 0-0-0-0, 3-0-5-3, 4-0-0-4, 9-5-4-7
    "inbreedingUp": ["ディー", "Eve", COMMA, "<B&>"],  # 0.00, 3.13, 4.39, 13.28 %
    "completenessUp": ["Eve", "ディー", COMMA, "<B&>"],  # 11.7 %, the rest 12.3 % in order
    "unknownDown": ["Eve", "ディー", COMMA, "<B&>"],  # 2, then 0 in the order before
    "strongestUp": ["ディー", "Eve", COMMA, "<B&>"],  # none, 25, 25, 62.5 %
    "cautionUp": ["ディー", COMMA, "<B&>", "Eve"],  # empty first
    "figures": ["0.00 %|12.3 %|0||", "4.39 %|12.3 %|0|Hyperion 3×3 (25.000 %)|",
                "13.28 %|12.3 %|0|S&am 1×3 (62.500 %)|近親",
                "3.13 %|11.7 %|2|Sarita 3×3 (25.000 %) 同名異馬|同名異馬"],
    "backToRunOrder": [COMMA, "<B&>", "ディー", "Eve"],
    "crossHorses": ["Hyperion", "Pharos", "S&am", "Sarita", "Tourbillon", "Xenon, Xenia"],
}


# The index of a run of matings: the other parent in the third column, 弱点・欠点 sorted by
# the two counts together.
MATING_CLICKS = r"""
function column(i) {
  return Array.prototype.map.call(document.querySelectorAll('#horses tbody:not(.group) tr'),
                                  function (row) { return row.cells[i].textContent; });
}
function texts(selector) {
  return Array.prototype.map.call(document.querySelectorAll(selector),
                                  function (e) { return e.textContent; });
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
  inbreedingUp: click(7),
  backToRunOrder: click(0),
  groups: texts('#horses tbody.group th'),
  gridHeadings: texts('#cross-grid thead th'),
  gridLinks: Array.prototype.map.call(document.querySelectorAll('#cross-grid thead a'),
                                      function (a) { return a.getAttribute('href'); }),
  gridSorts: document.querySelectorAll('#cross-grid th.sortable').length,
  gridRows: Array.prototype.map.call(document.querySelectorAll('#cross-grid tbody tr'),
                                     function (row) {
    return Array.prototype.map.call(row.cells, function (c) { return c.innerHTML; }).join('|');
  })
})
"""

A_B, B_B, D_B, E_B = COMMA + "×<B&>", "<B&>×<B&>", "ディー×<B&>", "Eve×<B&>"
MATING_EXPECTED = {
    "heading": "<B&> の配合一覧",
    "otherHeading": "種牡馬",
    # 29, 31 (32 less 1 不明) and 32 弱点・欠点, then B×B in a group of its own: S&am 2×2.
    "start": [A_B, E_B, D_B, B_B],
    "badUp": [A_B, E_B, D_B, B_B],
    "badDown": [D_B, E_B, A_B, B_B],
    "byStallion": [A_B, E_B, D_B, B_B],
    "inbreedingUp": [E_B, D_B, A_B, B_B],  # 0.00, 0.00 in the order before, 0.77 %
    "backToRunOrder": [A_B, D_B, E_B, B_B],
    "groups": ["近親（血量が 25 % を超えるクロス）のある配合"],
    "gridHeadings": ["クロス馬", COMMA, "Eve", "ディー", "<B&>"],
    "gridLinks": ["AxB.html", "ExB.html", "DxB.html", "BxB.html"],
    "gridSorts": 0,
    "gridRows": ["Xenon, Xenia|5・6・6×5・5・7<br>13.281 %|||5・5・7×5・5・7<br>14.063 %",
                 "S&amp;am||||2・4×2・4<br>62.500 %"],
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
