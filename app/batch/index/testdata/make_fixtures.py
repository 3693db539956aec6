"""Writes the PED files of the index tests: every position of generations 0 to 6 filled (a
filler name unless placed below), one line per position, generation by generation, which the
PED reader accepts since it counts positions per generation.

    python3 make_fixtures.py    (in this folder)
"""

DEPTH = 6

HORSES = {
    # Four crosses, so that the last waits behind "…"; Xenon three times, twice on the sire's
    # side; its full sister Xenia (same parents) counts as Xenon.
    "A.PED": {
        (0, 0): 'Comma, "Quote"',
        (3, 1): "Hyperion", (3, 7): "Hyperion",
        (4, 5): "Tourbillon", (4, 12): "Tourbillon",
        (4, 0): "Xenon", (5, 0): "Nearco", (5, 1): "Mumtaz",
        (5, 2): "Xenon", (6, 4): "Nearco", (6, 5): "Mumtaz",
        (5, 16): "Xenia", (6, 32): "Nearco", (6, 33): "Mumtaz",
        (5, 12): "Pharos", (5, 20): "Pharos",
    },
    # The sire is a cross with its own occurrence in the dam's line; Xenon again.
    "B.PED": {
        (0, 0): "<B&>",
        (1, 0): "S&am", (2, 0): "Sam Sire", (2, 1): "Sam Dam",
        (3, 4): "S&am", (4, 8): "Sam Sire", (4, 9): "Sam Dam",
        (4, 1): "Xenon", (4, 12): "Xenon",
    },
    # No cross at all; a half-width name that the reports show in full width.
    "D.PED": {(0, 0): "ﾃﾞｨｰ"},
}


def lines(placed, tag):
    out = ["Corvane index fixture"]
    for g in range(DEPTH + 1):
        for k in range(2 ** g):
            out.append(" " + "   " * g + placed.get((g, k), f"{tag}{g}.{k}"))
    return out


for name, placed in HORSES.items():
    text = "\r\n".join(lines(placed, name[0].lower())) + "\r\n"
    with open(name, "wb") as f:
        f.write(text.encode("cp932"))
