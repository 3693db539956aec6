"""Writes the PED files of the index tests: every position of generations 0 to 6 filled (a
filler name unless placed below), one line per position, generation by generation, which the
PED reader accepts since it counts positions per generation. A filler behind a placed horse is
named after that horse and its place behind it, so that a horse placed twice has one ancestry,
as a real horse has; only the placed parents below make two horses of one name.

    python3 make_fixtures.py    (in this folder)
"""

DEPTH = 6
UNKNOWN = "未登録"

HORSES = {
    # Four crosses, so that the last waits behind "…"; Xenon three times, twice on the sire's
    # side; its full sister Xenia (same parents) counts as Xenon. Hyperion 3×3 is 25 %: no
    # close cross.
    "A.PED": {
        (0, 0): 'Comma, "Quote"',
        (3, 1): "Hyperion", (3, 7): "Hyperion",
        (4, 5): "Tourbillon", (4, 12): "Tourbillon",
        (4, 0): "Xenon", (5, 0): "Nearco", (5, 1): "Mumtaz",
        (5, 2): "Xenon", (6, 4): "Nearco", (6, 5): "Mumtaz",
        (5, 16): "Xenia", (6, 32): "Nearco", (6, 33): "Mumtaz",
        (5, 12): "Pharos", (5, 20): "Pharos",
    },
    # The sire is a cross with its own occurrence in the dam's line (1×3, a close cross);
    # Xenon again, in S&am's pedigree and so behind both places of S&am.
    "B.PED": {
        (0, 0): "<B&>",
        (1, 0): "S&am", (2, 0): "Sam Sire", (2, 1): "Sam Dam",
        (3, 4): "S&am", (4, 8): "Sam Sire", (4, 9): "Sam Dam",
        (4, 1): "Xenon", (5, 2): "Nearco", (5, 3): "Mumtaz", (6, 33): "Xenon",
        (4, 12): "Xenon", (5, 24): "Nearco", (5, 25): "Mumtaz",
    },
    # No cross at all; a half-width name that the reports show in full width.
    "D.PED": {(0, 0): "ﾃﾞｨｰ"},
    # Two horses named Sarita, with different parents, make a cross of 3×3; nothing is known
    # behind the last two positions of generation 5, nor of the last of generation 4.
    "E.PED": {
        (0, 0): "Eve",
        (3, 1): "Sarita", (4, 2): "Sire One", (4, 3): "Dam One",
        (3, 6): "Sarita", (4, 12): "Sire Two", (4, 13): "Dam Two",
    },
}

# Positions without a horse, with everything behind them.
UNKNOWN_FROM = {"E.PED": [(5, 30), (5, 31)]}


def behind(g, k, h, j):
    """Whether (g, k) is (h, j) or lies behind it."""
    return g >= h and k >> (g - h) == j


def name_at(placed, unknown, tag, g, k):
    if any(behind(g, k, h, j) for h, j in unknown):
        return UNKNOWN
    if (g, k) in placed:
        return placed[(g, k)]
    for h in range(g - 1, 0, -1):
        j = k >> (g - h)
        if (h, j) in placed:
            return f"{placed[(h, j)]}/{g - h}.{k - (j << (g - h))}"
    return f"{tag}{g}.{k}"


def lines(placed, unknown, tag):
    out = ["Corvane index fixture"]
    for g in range(DEPTH + 1):
        for k in range(2 ** g):
            out.append(" " + "   " * g + name_at(placed, unknown, tag, g, k))
    return out


for name, placed in HORSES.items():
    text = "\r\n".join(lines(placed, UNKNOWN_FROM.get(name, []), name[0].lower())) + "\r\n"
    with open(name, "wb") as f:
        f.write(text.encode("cp932"))
