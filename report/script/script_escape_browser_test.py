#!/usr/bin/env python3
"""Checks in headless Chromium that names stay inside their script strings.

    script_escape_browser_test.py WRITE_PAIR_PAGE WRITE_REPORT_FIXTURE TESTDATA_FOLDER

1. Every lead byte with every ASCII byte after it: the browser's decoding of the two bytes as
   page text must be the value of the script string the escaping made of them, and the
   escaping must take them as one character exactly where the browser shows one character.
2. The script page of a pedigree whose sire's name ends in a lead byte and a backslash that
   the browser reads as a replacement character and a backslash, and whose dam's name is
   script: the title stays the writer's, and both names are shown as text.

Exits 77 (skipped) when no Chromium is installed.
"""

import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "browser"))
import chromium  # noqa: E402

SKIPPED = 77

PAIR_FACTS = r"""
var ps = document.getElementsByTagName('p');
var wrong = [];
for (var i = 0; i < ps.length; ++i) {
  var shown = ps[i].textContent;
  var asPair = ps[i].getAttribute('data-pair') === '1';
  if (pairStrings[i] !== shown || asPair !== (shown.length === 1)) {
    wrong.push({shown: shown, string: pairStrings[i], asPair: asPair});
  }
}
({pairs: ps.length, strings: pairStrings.length - 1, wrong: wrong.slice(0, 20),
  wrongCount: wrong.length,
  unmappedBackslashLeads: Array.prototype.filter.call(ps, function (p) {
    return p.textContent === '\ufffd\\';
  }).length})
"""

REPORT_FACTS = r"""
({title: document.title, text: document.body.textContent})
"""

SIRE = "H\ufffd\\"
DAM = ");document.title='PWNED';//"


def main():
    write_pair_page, write_report_fixture, testdata = sys.argv[1:4]
    try:
        chromium.executable()
    except chromium.ChromiumMissing as missing:
        print(f"skipped: {missing}")
        return SKIPPED
    failures = []
    with tempfile.TemporaryDirectory(prefix="corvane-escape-") as folder:
        page = Path(folder) / "pairs.html"
        subprocess.run([write_pair_page, str(page)], check=True)
        facts = chromium.probe(page, PAIR_FACTS)
        if "error" in facts:
            failures.append(f"the pair page's script failed: {facts['error']}")
        else:
            if facts["pairs"] != 60 * 63 or facts["strings"] != facts["pairs"]:
                failures.append(f"{facts['pairs']} pairs, {facts['strings']} strings")
            if facts["wrongCount"]:
                failures.append(f"{facts['wrongCount']} pairs read otherwise: {facts['wrong']}")
            # 0x82, 0x85, 0x86, 0x88, 0xEB, 0xEC, 0xEF, 0xFC as the browser decodes today.
            if facts["unmappedBackslashLeads"] == 0:
                failures.append("no lead byte with a backslash is unmapped: the check is void")

        report = Path(folder) / "injection.html"
        subprocess.run([write_report_fixture, testdata, "backslash_after_unmapped_lead",
                        "0", "0", "0", "1", str(report)], check=True)
        facts = chromium.probe(report, REPORT_FACTS)
        if "error" in facts:
            failures.append(f"the script page failed: {facts['error']}")
        else:
            if "PWNED" in facts["title"]:
                failures.append(f"a name ran as script: title {facts['title']!r}")
            for name in (SIRE, DAM):
                if name not in facts["text"]:
                    failures.append(f"the page does not show {name!r}")

    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
