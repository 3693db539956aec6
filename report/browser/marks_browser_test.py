"""Opens the reports of the sample pedigrees, written with the sample notebook, in headless
Chromium and checks the marks a reader sees: in the static page and in the page drawn by its
script, in every layout, every cell of the pedigree table that shows a horse of the notebook
shows its mark before the name, and so does the cross list.

    marks_browser_test.py CORVANE EXAMPLES_FOLDER
"""

import re
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import chromium  # noqa: E402

SKIP = 77
# A name stands alone where no katakana touches it (ミカゼオー is not in カミカゼオー).
KANA_BEFORE = r"(?<![\u30A0-\u30FF])"
KANA_AFTER = r"(?![\u30A0-\u30FF])"


def notebook_marks(notebook):
    """(mark, name) of every line of the sample notebook."""
    marks = []
    for line in notebook.read_text(encoding="utf-8").splitlines():
        if line.startswith("#") or not line.strip():
            continue
        fields = line.split("\t")
        if len(fields) > 1 and fields[1]:
            marks.append((fields[1], fields[0]))
    return marks


def tables(dom):
    """The texts of the page's pedigree table and of its cross list, the scripts left out."""
    dom = re.sub(r"<script[^>]*>.*?</script>", "", dom, flags=re.S | re.I)
    found = re.findall(r"<table[^>]*>(.*?)</table>", dom, re.S | re.I)
    text = [re.sub(r"<[^>]+>", "", t) for t in found[:2]]
    return text[0], text[1]


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    corvane, examples = Path(sys.argv[1]), Path(sys.argv[2])
    try:
        chromium.executable()
    except chromium.ChromiumMissing as missing:
        print(f"skipped: {missing}")
        return SKIP
    marks = notebook_marks(examples / "notes.txt")
    failures = []
    with tempfile.TemporaryDirectory(prefix="corvane-marks-") as work:
        work = Path(work)
        for form in ("plain", "script"):
            for layout in ("1", "2", "3"):
                subprocess.run([str(corvane), "-q", "--no-index", "--format", form, "--layout",
                                layout, "--notes", str(examples / "notes.txt"), "--output",
                                str(work / f"{form}{layout}"), "--register",
                                str(work / "EqualData.dat"), str(examples)], check=True)
        seen = 0
        for report in sorted((work / "plain1").glob("*.html")):
            for form in ("plain", "script"):
                for layout in ("1", "2", "3"):
                    what = f"{report.stem} {form} layout {layout}"
                    table, crosses = tables(
                        chromium.dump_dom(work / f"{form}{layout}" / report.name))
                    for mark, name in marks:
                        shown = len(re.findall(KANA_BEFORE + re.escape(name) + KANA_AFTER, table))
                        marked = len(re.findall(re.escape(mark + name) + KANA_AFTER, table))
                        seen += marked
                        if marked != shown:
                            failures.append(f"{what}: {name} in {shown} cells, {marked} marked")
                        if re.search(KANA_BEFORE + re.escape(name) + KANA_AFTER, crosses) and \
                                mark + name not in crosses:
                            failures.append(f"{what}: {name} unmarked in the cross list")
        if seen == 0:
            failures.append("no marked name in any page")
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
