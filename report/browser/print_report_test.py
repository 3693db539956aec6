"""Prints reports and the index of the sample pedigrees with headless Chromium's print-to-PDF
and checks what comes out of the printer: A4 landscape pages, the whole pedigree table on the
first page with the cross list after it, and no name of generations 1 to 4 broken across
lines (the text of each page taken out with pdftotext -layout).

    print_report_test.py CORVANE EXAMPLES_FOLDER
"""

import html
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import chromium  # noqa: E402

SKIP = 77
A4_LANDSCAPE = (841.92, 594.96)  # points, as pdfinfo gives them
MOST_PAGES = 6  # the pedigree table, the lists after it and the figures


def pdf_pages(pdf):
    info = subprocess.run(["pdfinfo", str(pdf)], stdout=subprocess.PIPE, check=True,
                          text=True).stdout
    pages = int(re.search(r"^Pages:\s+(\d+)", info, re.M).group(1))
    size = re.search(r"^Page size:\s+([\d.]+) x ([\d.]+) pts", info, re.M)
    return pages, (float(size.group(1)), float(size.group(2)))


def page_text(pdf, page):
    return subprocess.run(["pdftotext", "-layout", "-f", str(page), "-l", str(page), str(pdf),
                           "-"], stdout=subprocess.PIPE, check=True, text=True).stdout


def names_of_generations_1_to_4(script_page):
    """The heads of the names the script page's data holds for generations 1 to 4."""
    text = script_page.read_bytes().decode("cp932")
    names = []
    for g in range(1, 5):
        array = re.search(r"var Name%d = new Array\( (.*?) \);" % g, text, re.S).group(1)
        for quoted in re.findall(r'"((?:[^"\\]|\\.)*)"', array):
            name = html.unescape(quoted.replace('\\"', '"').replace("\\\\", "\\"))
            head = name.split("(")[0].strip()
            if head:
                names.append(head)
    return names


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
    if shutil.which("pdfinfo") is None or shutil.which("pdftotext") is None:
        print("skipped: pdfinfo and pdftotext (poppler-utils) are not installed")
        return SKIP
    failures = []
    with tempfile.TemporaryDirectory(prefix="corvane-print-") as work:
        work = Path(work)
        for form in ("plain", "css", "script"):
            for layout in ("1", "2", "3"):
                out = work / f"{form}{layout}"
                subprocess.run([str(corvane), "-q", "--format", form, "--layout", layout,
                                "--notes", str(examples / "notes.txt"), "--output", str(out),
                                "--register", str(work / "EqualData.dat"), str(examples)],
                               check=True)
        for report in sorted((work / "plain1").glob("*.html")):
            horse = report.stem
            if horse == "index":
                continue
            names = names_of_generations_1_to_4(work / "script1" / report.name)
            for form in ("plain", "css", "script"):
                for layout in ("1", "2", "3"):
                    what = f"{horse} {form} layout {layout}"
                    pdf = work / f"{horse}-{form}{layout}.pdf"
                    chromium.print_to_pdf(work / f"{form}{layout}" / report.name, pdf)
                    pages, size = pdf_pages(pdf)
                    if abs(size[0] - A4_LANDSCAPE[0]) > 1 or abs(size[1] - A4_LANDSCAPE[1]) > 1:
                        failures.append(f"{what}: page size {size}, not A4 landscape")
                    if not 2 <= pages <= MOST_PAGES:
                        failures.append(f"{what}: {pages} pages")
                    first = page_text(pdf, 1)
                    if "クロス馬一覧" in first or "クロス馬一覧" not in page_text(pdf, 2):
                        failures.append(f"{what}: the pedigree table is not alone on page 1")
                    lines = first.splitlines()
                    for name in names:
                        if not any(name in line for line in lines):
                            failures.append(f"{what}: {name} is not whole on one line")
        pdf = work / "index.pdf"
        chromium.print_to_pdf(work / "plain1" / "index.html", pdf)
        pages, size = pdf_pages(pdf)
        if size[0] < size[1]:
            failures.append(f"index: page size {size}, not landscape")
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
