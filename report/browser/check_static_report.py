"""Opens static reports of the fixture pedigrees in headless Chromium and checks what a reader
sees: the Japanese title and heading, the 130 rows of the pedigree table, names holding "<",
"&" or a quote shown as text, and the colours of the style sheet.

    check_static_report.py WRITE_REPORT_FIXTURE TESTDATA_FOLDER
"""

import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import chromium  # noqa: E402

SKIP = 77

# What the page reports about itself; the last expression is the result.
PAGE_FACTS = r"""
var table = document.getElementsByTagName('table')[0];
var cells = Array.prototype.map.call(document.getElementsByTagName('td'),
                                     function (td) { return td.textContent; });
function style(selector) {
  var cell = document.querySelector(selector);
  if (!cell) return null;
  var s = getComputedStyle(cell);
  return {background: s.backgroundColor, fontStyle: s.fontStyle};
}
({
  charset: document.characterSet,
  title: document.title,
  heading: document.getElementsByTagName('h1')[0].textContent,
  rows: table.rows.length,
  cells: cells,
  injected: document.querySelectorAll('test, sire, b[onclick]').length,
  cross: style('td.C, td.CS'),
  repeat: style('td.Cb, td.CbS'),
  plainCross: style('td[bgcolor="#7FFF7F"]')
})
"""

GREEN = "rgb(127, 255, 127)"
GREY = "rgb(223, 223, 223)"


class Checks:
    def __init__(self):
        self.failures = []

    def expect(self, label, actual, expected):
        if actual != expected:
            self.failures.append(f"{label}: {actual!r}, expected {expected!r}")

    def expect_true(self, label, condition):
        if not condition:
            self.failures.append(label)


def write_report(writer, testdata, folder, name, layout, css):
    out = Path(folder) / f"{name}.layout{layout}{'.css' if css else ''}.html"
    subprocess.run([writer, testdata, name, str(layout), str(css), "0", "0", str(out)], check=True)
    return out


def check_report(checks, page, title, shown_names, css):
    facts = chromium.probe(page, PAGE_FACTS)
    label = page.name
    checks.expect(f"{label} charset", facts.get("charset"), "Shift_JIS")
    checks.expect(f"{label} title", facts.get("title"), title)
    checks.expect(f"{label} heading", facts.get("heading"), title)
    checks.expect(f"{label} pedigree rows", facts.get("rows"), 130)
    checks.expect(f"{label} injected elements", facts.get("injected"), 0)
    for name in shown_names:
        checks.expect_true(f"{label}: no cell shows {name!r}",
                           any(name in cell for cell in facts.get("cells", [])))
    if css:
        checks.expect(f"{label} cross cell", facts.get("cross"),
                      {"background": GREEN, "fontStyle": "italic"})
        checks.expect(f"{label} repeated horse cell", facts.get("repeat"),
                      {"background": GREY, "fontStyle": "italic"})
    else:
        checks.expect(f"{label} plain cross cell", (facts.get("plainCross") or {}).get("background"),
                      GREEN)


def main():
    writer, testdata = sys.argv[1], sys.argv[2]
    try:
        chromium.executable()
    except chromium.ChromiumMissing as missing:
        print(f"skipped: {missing}")
        return SKIP
    checks = Checks()
    tiny_title = "テストホース (2001 c)"
    full_title = 'Full <Test> & "Co" (2005 f)'
    with tempfile.TemporaryDirectory(prefix="corvane-browser-") as folder:
        for layout, css in [(0, 0), (1, 1), (2, 1)]:
            page = write_report(writer, testdata, folder, "tiny", layout, css)
            check_report(checks, page, tiny_title, ['曽祖母<&">', "ギャラクシー"], css)
        for layout, css in [(1, 1), (2, 0)]:
            page = write_report(writer, testdata, folder, "full", layout, css)
            check_report(checks, page, full_title, ['Grand<Sire&Co">', "シフト　[3]"], css)
    for failure in checks.failures:
        print("FAILED:", failure)
    print("ok" if not checks.failures else f"{len(checks.failures)} checks failed")
    return 1 if checks.failures else 0


if __name__ == "__main__":
    sys.exit(main())
