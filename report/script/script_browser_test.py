#!/usr/bin/env python3
"""Loads the static and the script page of generated pedigrees in headless Chromium and
compares the pedigree table and the cross list that each page shows, cell by cell.

    script_browser_test.py SCRIPT_COMPARE_PAGES

The two pages must agree except in the differences the script page is built with; each one is
a step of expected_script_cell, expected_header_rows or expected_cross_rows below, and any
other difference fails. The cells are matched by where they stand in the table grid: the
script page fills empty columns with more, smaller empty cells than the static page, which is
not a difference in what is shown. As a browser renders it, ASCII spaces at the start and end
of a line of a cell are not compared.

With scripting off, the script page must show the notice of its NOSCRIPT element, the analysis
table and the footer, and none of the drawn parts.

Exits 77 (skipped) when no Chromium is installed.
"""

import concurrent.futures
import html.parser
import os
import re
import subprocess
import sys
import tempfile

from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "browser"))
sys.path.insert(0, str(Path(__file__).resolve().parent))
import chromium  # noqa: E402  the reports' headless Chromium helper
import dom_without_scripts  # noqa: E402

SKIPPED = 77
ASCII_SPACE = " \t\n\r\f"

# ---------------------------------------------------------------------------------------------
# A small DOM from the serialised page.

VOID = {"br", "wbr", "hr", "meta", "img", "input", "link", "col", "area", "base", "param"}


class Element:
    def __init__(self, tag, attrs):
        self.tag = tag
        self.attrs = {name: (value if value is not None else "") for name, value in attrs}
        self.children = []

    def find_all(self, tag):
        found = []
        for child in self.children:
            if isinstance(child, Element):
                if child.tag == tag:
                    found.append(child)
                found.extend(child.find_all(tag))
        return found

    def text(self, skip=()):
        """The text content with a line end for every BR."""
        parts = []
        for child in self.children:
            if isinstance(child, str):
                parts.append(child)
            elif child.tag == "br":
                parts.append("\n")
            elif child.tag not in skip:
                parts.append(child.text(skip))
        return "".join(parts)


class TreeBuilder(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.root = Element("#document", [])
        self.open = [self.root]

    def handle_starttag(self, tag, attrs):
        element = Element(tag, attrs)
        self.open[-1].children.append(element)
        if tag not in VOID:
            self.open.append(element)

    def handle_startendtag(self, tag, attrs):
        self.open[-1].children.append(Element(tag, attrs))

    def handle_endtag(self, tag):
        for depth in range(len(self.open) - 1, 0, -1):
            if self.open[depth].tag == tag:
                del self.open[depth:]
                return

    def handle_data(self, data):
        self.open[-1].children.append(data)


def parse(text):
    builder = TreeBuilder()
    builder.feed(text)
    builder.close()
    return builder.root


def rows_of(table):
    return [tr for tr in table.find_all("tr")]


def cells_of(tr):
    return [c for c in tr.children if isinstance(c, Element) and c.tag in ("td", "th")]


# ---------------------------------------------------------------------------------------------
# The pedigree table's grid.

# PatternLayout: per layout, generations 1 to 6: Start, RowSpan, Period, ColSpan.
PATTERN = {
    0: [(0, 64, 64, 1), (0, 32, 32, 1), (0, 16, 16, 1), (0, 8, 8, 1), (0, 4, 4, 1), (0, 2, 2, 1)],
    1: [(22, 20, 64, 3), (10, 12, 32, 3), (6, 4, 16, 3), (2, 4, 8, 2), (0, 4, 4, 2), (0, 2, 2, 1)],
    2: [(21, 22, 64, 3), (11, 10, 32, 3), (5, 6, 16, 3), (3, 2, 8, 3), (1, 2, 4, 2), (0, 2, 2, 1)],
}
# First column of each generation 1 to 9 and of the marked positions; the table's width.
COLUMNS = {
    0: ({1: 0, 2: 1, 3: 2, 4: 3, 5: 4, 6: 6, 7: 7, 8: 9, 9: 12}, 5, 16),
    1: ({1: 0, 2: 2, 3: 4, 4: 6, 5: 8, 6: 11, 7: 12, 8: 14, 9: 17}, 10, 21),
}
COLUMNS[2] = COLUMNS[1]


def pedigree_rects(layout):
    """(g, k) -> (row, column, rows, columns) of the ancestor's cell."""
    first_column, _, _ = COLUMNS[layout]
    rects = {}
    for g in range(1, 10):
        for k in range(2 ** g):
            if g <= 6:
                start, rowspan, period, colspan = PATTERN[layout][g - 1]
                rects[(g, k)] = (k * period + start, first_column[g], rowspan, colspan)
            else:
                per_row = 2 ** (g - 7)
                rects[(g, k)] = (k // per_row, first_column[g] + k % per_row, 1, 1)
    return rects


def marked_rects(layout):
    _, column, _ = COLUMNS[layout]
    return {q: (4 * q, column, 4, 1) for q in range(32)}


class Grid:
    """The body rows of a table laid out as the browser does, rows and columns spanned."""

    def __init__(self, rows, width, where):
        self.at = {}
        for r, tr in enumerate(rows):
            c = 0
            for cell in cells_of(tr):
                while (r, c) in self.at:
                    c += 1
                rowspan = min(int(cell.attrs.get("rowspan", "1")), len(rows) - r)
                colspan = int(cell.attrs.get("colspan", "1"))
                placed = (r, c, rowspan, colspan, cell)
                for dr in range(rowspan):
                    for dc in range(colspan):
                        self.at[(r + dr, c + dc)] = placed
                c += colspan
        for r in range(len(rows)):
            used = sorted(c for (row, c) in self.at if row == r)
            check(used == list(range(width)), "%s: row %d covers columns %s, not 0 to %d" %
                  (where, r, used, width - 1))

    def cell(self, rect, where):
        r, c, rowspan, colspan = rect
        placed = self.at.get((r, c))
        check(placed is not None and placed[:4] == rect,
              "%s: no cell at %s, found %s" % (where, rect, placed and placed[:4]))
        return placed[4]


# ---------------------------------------------------------------------------------------------
# What a pedigree cell shows.

def cell_view(td):
    """The shown parts of a pedigree cell."""
    bold = "".join(b.text() for b in td.find_all("b"))
    lines = td.text(skip=("b",)).split("\n")
    # The sign of a repeated horse, with the spaces that follow it, which a browser shows.
    gap = lines[0][:len(lines[0]) - len(lines[0].lstrip(ASCII_SPACE))] if bold else ""
    sign = (bold + gap).lstrip(ASCII_SPACE)
    lines = [line.strip(ASCII_SPACE) for line in lines]
    first = lines[0]
    number = None
    match = re.search(r"\[(\d+'?)\]$", first)
    if match:
        number = match.group(1)
        # The space before an annotation stays with the name on the script page, so there it
        # stands between name and number.
        first = first[:match.start()].rstrip(ASCII_SPACE)
    return {
        "rowspan": td.attrs.get("rowspan", "1"),
        "colspan": td.attrs.get("colspan", "1"),
        "nowrap": "nowrap" in td.attrs,
        "bgcolor": td.attrs.get("bgcolor", "").upper() or None,
        "width": td.attrs.get("width"),
        "small": any(f.attrs.get("size") == "-2" for f in td.find_all("font")),
        "italic": bool(td.find_all("i")),
        "sign": sign,
        "head": first,
        "number": number,
        "rest": lines[1:],
    }


CROSS, REPEAT, PLAIN = "cross", "repeat", "plain"


def kind_of(static_view):
    return {"#7FFF7F": CROSS, "#DFDFDF": REPEAT}.get(static_view["bgcolor"], PLAIN)


def is_empty(view):
    return not view["sign"] and not view["head"] and view["number"] is None and \
        not any(view["rest"])


def expected_script_cell(own, origin, g, k, nowrap):
    """The script page's cell of (g, k) from the static page's cell of (g, k) and the static
    cell of the position whose data the script page shows there (the first occurrence's, for
    a position that refers to it or lies behind such a one)."""
    expected = dict(own)
    ninth_dam = g == 9 and k % 2 == 1
    # Ninth-generation dams carry NOWRAP like every other cell.
    if ninth_dam:
        expected["nowrap"] = nowrap
    if is_empty(own):
        return expected
    # Small type from generation 6, in every layout.
    expected["small"] = g >= 6
    # A reference shows the first occurrence's mark.
    own_kind, kind = kind_of(own), kind_of(origin)
    head = own["head"]
    # On the static page a repeated horse's sign is followed by an ideographic space, and a
    # marked name by another one; the script page writes neither.
    if own_kind == REPEAT:
        head = head.removeprefix("\u3000")
    if own_kind != PLAIN and not ninth_dam:
        head = head.removesuffix("\u3000")
    if ninth_dam:
        head = "\uff0d" if kind == PLAIN else ""
    expected["head"] = head
    # Repeated-horse cells are neither coloured nor italic and carry no number; their sign is
    # a bold opening bracket and a space where the static page has a bold closing bracket.
    expected["bgcolor"] = "#7FFF7F" if kind == CROSS else None
    expected["italic"] = kind == CROSS
    expected["number"] = origin["number"] if kind == CROSS else None
    expected["sign"] = "\uff08 " if kind == REPEAT else ""
    return expected


def expected_marked_cell(static_td):
    """The marked-position cell has no WIDTH and names its colour."""
    colour = {"#FF0000": "red", "#0000FF": "blue"}.get(static_td.attrs.get("bgcolor", "").upper())
    return {"rowspan": "4", "bgcolor": colour, "width": None, "text": static_td.text()}


def marked_view(td):
    return {"rowspan": td.attrs.get("rowspan"), "bgcolor": td.attrs.get("bgcolor"),
            "width": td.attrs.get("width"), "text": td.text()}


def filler_view(td):
    return {"text": td.text().strip(ASCII_SPACE), "bgcolor": td.attrs.get("bgcolor")}


# ---------------------------------------------------------------------------------------------
# The script page's data: which position each shown cell takes its data from.

def data_origins(script_source):
    """(g, k) -> the position whose name and index the page shows at (g, k) once the
    references are restored: the same walk as the page's, over positions instead of data."""
    index = {}
    for g in range(10):
        match = re.search(r"var Index%d = new Array\( (.*?) \);" % g, script_source, re.S)
        values = [int(v) for v in re.sub(r"\s", "", match.group(1)).split(",")]
        check(len(values) == 2 ** g, "Index%d holds %d values" % (g, len(values)))
        for k, v in enumerate(values):
            index[(g, k)] = v
    origin = {p: p for p in index}
    for i in range(10):
        for j in range(2 ** i):
            v = index[(i, j)]
            if v < 512:
                continue
            x, y = v >> 9, v & 511
            for d in range(0, 10 - i):
                for m in range(2 ** d):
                    index[(i + d, (j << d) + m)] = index[(x + d, (y << d) + m)]
                    origin[(i + d, (j << d) + m)] = origin[(x + d, (y << d) + m)]
    return origin


# ---------------------------------------------------------------------------------------------
# Comparison.

class Mismatch(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Mismatch(message)


def expected_header_rows(static_rows, layout):
    """The first header row names the ninth generation's dams' lines in full; layout 0 has
    no row of narrow-column widths."""
    labels = [(c.text(), c.attrs.get("colspan")) for c in cells_of(static_rows[0])]
    labels = [({"父母": "８父母", "母母": "８母母"}.get(text, text), span) for text, span in labels]
    widths = [c.attrs.get("width") for c in cells_of(static_rows[1])]
    return labels, ([] if layout == 0 else widths)


def compare_pedigree_tables(static_table, script_table, layout, nowrap, origins, where):
    static_rows, script_rows = rows_of(static_table), rows_of(script_table)
    check(len(static_rows) == 130 and len(script_rows) == 130,
          "%s: %d and %d rows" % (where, len(static_rows), len(script_rows)))
    labels, widths = expected_header_rows(static_rows, layout)
    check([(c.text(), c.attrs.get("colspan")) for c in cells_of(script_rows[0])] == labels,
          "%s: header labels differ" % where)
    check([c.attrs.get("width") for c in cells_of(script_rows[1])] == widths,
          "%s: width row differs" % where)

    width = COLUMNS[layout][2]
    static_grid = Grid(static_rows[2:], width, where + " static")
    script_grid = Grid(script_rows[2:], width, where + " script")
    shown = set()
    static_views = {}
    for p, rect in pedigree_rects(layout).items():
        static_views[p] = cell_view(static_grid.cell(rect, "%s static %s" % (where, p)))
    for p, rect in pedigree_rects(layout).items():
        expected = expected_script_cell(static_views[p], static_views[origins[p]], p[0], p[1],
                                        nowrap)
        actual = cell_view(script_grid.cell(rect, "%s script %s" % (where, p)))
        check(actual == expected, "%s: cell %s\n  expected %s\n  shown    %s" %
              (where, p, expected, actual))
        shown.update(cover(rect))
    for q, rect in marked_rects(layout).items():
        expected = expected_marked_cell(static_grid.cell(rect, where))
        actual = marked_view(script_grid.cell(rect, where))
        check(actual == expected, "%s: marked position %d: expected %s, shown %s" %
              (where, q, expected, actual))
        shown.update(cover(rect))
    for square in set(static_grid.at) - shown:
        for grid, page in ((static_grid, "static"), (script_grid, "script")):
            view = filler_view(grid.at[square][4])
            check(view == {"text": "", "bgcolor": None},
                  "%s: %s page shows %s in the empty square %s" % (where, page, view, square))


def cover(rect):
    r, c, rowspan, colspan = rect
    return {(r + dr, c + dc) for dr in range(rowspan) for dc in range(colspan)}


def cross_row_texts(tr):
    return [(c.tag, c.text(), dict(c.attrs)) for c in cells_of(tr)]


def expected_cross_rows(static_table):
    """The script page lists the crosses only, without the 世代ずれ column, with its count and
    blood cells not aligned right, its names separated by ", " and no line breaks."""
    rows = rows_of(static_table)
    header = cells_of(rows[0])
    shift = [i for i, c in enumerate(header) if c.text() == "世代\nずれ"]
    dropped = set(shift + [s + 1 for s in shift])
    expected = []
    for n, tr in enumerate(rows):
        cells = cells_of(tr)
        if n > 1 and not cells:
            continue  # the empty row before the repeat-only entries
        if cells and cells[0].attrs.get("bgcolor", "").upper() == "DFDFDF":
            continue  # a repeat-only entry
        row = []
        for i, c in enumerate(cells):
            if i in dropped:
                continue
            text, attrs = c.text(), dict(c.attrs)
            if n > 1:
                text = text.replace("\n", "")
                if i in (8, 9):
                    attrs.pop("align", None)
                if i == 1:
                    text = ", ".join(text.split(","))
            row.append((c.tag, text, attrs))
        expected.append(row)
    return expected


def compare_cross_lists(static_table, script_table, where):
    expected = expected_cross_rows(static_table)
    shown = [cross_row_texts(tr) for tr in rows_of(script_table)]
    check(len(shown) == len(expected), "%s: the cross list has %d rows, expected %d" %
          (where, len(shown), len(expected)))
    for n, (want, got) in enumerate(zip(expected, shown)):
        check(got == want, "%s: cross list row %d\n  expected %s\n  shown    %s" %
              (where, n, want, got))


def compare_pages(static_dom, script_dom, script_source, layout, nowrap, where):
    static_doc, script_doc = parse(static_dom), parse(script_dom)
    static_tables, script_tables = static_doc.find_all("table"), script_doc.find_all("table")
    # The pedigree table, the cross list, the analysis table, and the figures' table with the
    # completeness table inside it.
    check(len(static_tables) == 5 and len(script_tables) == 5,
          "%s: %d and %d tables" % (where, len(static_tables), len(script_tables)))
    check([h.text() for h in static_doc.find_all("h1")] ==
          [h.text() for h in script_doc.find_all("h1")], "%s: headings differ" % where)
    compare_pedigree_tables(static_tables[0], script_tables[0], layout, nowrap,
                            data_origins(script_source), where)
    compare_cross_lists(static_tables[1], script_tables[1], where)
    # The figures are static HTML on both pages: the script draws nothing of them.
    check([cross_row_texts(r) for r in rows_of(static_tables[3])] ==
          [cross_row_texts(r) for r in rows_of(script_tables[3])],
          "%s: the figures differ" % where)
    crosses = len(rows_of(script_tables[1])) - 2
    return crosses


NOTICE = "このＨＴＭＬはＤＨＴＭＬを使用しているので、対応するブラウザーで参照してください"


def check_without_scripting(plain_dom, scripted_dom, where):
    plain, scripted = parse(plain_dom), parse(scripted_dom)
    notices = [n.text() for n in plain.find_all("noscript")]
    check(notices == [NOTICE], "%s: NOSCRIPT shows %s" % (where, notices))
    tables = plain.find_all("table")
    check(len(tables) == 3, "%s: %d tables without scripting" % (where, len(tables)))
    check(not plain.find_all("h1") and not plain.find_all("h2"),
          "%s: headings drawn without scripting" % where)
    check([h.text() for h in plain.find_all("h3")] == ["分析表", "血統の指標"],
          "%s: the analysis table and the figures are not both shown" % where)
    check([cross_row_texts(r) for r in rows_of(tables[1])] ==
          [cross_row_texts(r) for r in rows_of(scripted.find_all("table")[-2])],
          "%s: the figures differ without scripting" % where)
    analysis = scripted.find_all("table")[-3]
    check([cross_row_texts(r) for r in rows_of(tables[0])] ==
          [cross_row_texts(r) for r in rows_of(analysis)] and
          len(rows_of(tables[0])) == 12, "%s: the analysis table differs" % where)
    footer = [f.text() for f in plain.find_all("font") if f.text().startswith("このデータは、")]
    check(len(footer) == 1 and footer[0].endswith("で解析・出力したものです。"),
          "%s: footer %s" % (where, footer))


def main():
    try:
        chromium.executable()
    except chromium.ChromiumMissing:
        print("skipped: no Chromium installed")
        return SKIPPED
    with tempfile.TemporaryDirectory() as folder:
        listing = subprocess.run([sys.argv[1], folder], stdout=subprocess.PIPE, check=True)
        cases = [line.split() for line in listing.stdout.decode().splitlines()]
        # Started before any thread: it hands the browser its pipe between fork and exec.
        plain_case = cases[0][0]
        plain = dom_without_scripts.dump_dom(os.path.join(folder, plain_case + ".script.html"))
        jobs = {}
        with concurrent.futures.ThreadPoolExecutor(max_workers=3) as pool:
            for name, _, _ in cases:
                for kind in ("static", "script"):
                    page = os.path.join(folder, "%s.%s.html" % (name, kind))
                    jobs[(name, kind)] = pool.submit(chromium.dump_dom, page)
            failures = 0
            crosses = 0
            for name, layout, nowrap in cases:
                with open(os.path.join(folder, name + ".script.html"), "rb") as f:
                    source = f.read().decode("cp932")
                try:
                    crosses += compare_pages(jobs[(name, "static")].result(),
                                             jobs[(name, "script")].result(), source,
                                             int(layout), nowrap == "1", name)
                    print("ok: %s" % name)
                except Mismatch as e:
                    failures += 1
                    print("FAILED: %s" % e)
            try:
                check_without_scripting(plain, jobs[(plain_case, "script")].result(),
                                        plain_case + " without scripting")
                print("ok: %s without scripting" % plain_case)
            except Mismatch as e:
                failures += 1
                print("FAILED: %s" % e)
    # The comparison means little on pages without crosses.
    if crosses == 0:
        print("FAILED: no page lists a cross")
        failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
