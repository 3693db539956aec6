#!/usr/bin/env python3
"""Writes the PED files of the planned-foal tests: a horse (Foal.PED) and the files of its sire
(FoalSire.PED) and dam (FoalDam.PED), each of ten generations, listed depth first as PED files
are. The three files agree wherever they overlap, so the foal planned from the two parents'
files has the horse's pedigree. Horses placed twice make crosses; two full siblings make an
equal-blood pair; an unknown horse (未登録) hides its ancestry in all three files.

Also a shallow dam (ShallowDam.ped: four generations as lines, the fifth as a second column)
and a file that names no horse but its ancestors (NoHorse.PED).

    python3 make_fixtures.py    (in this folder)
"""

import os

HERE = os.path.dirname(os.path.abspath(__file__))
UNKNOWN = "未登録"


class Horse:
    def __init__(self, name, sire=None, dam=None):
        self.name, self.sire, self.dam = name, sire, dam


class Stud:
    """Parents that nothing places are made up once, when first needed."""

    def __init__(self):
        self.count = 0

    def parent(self, horse, side):
        if getattr(horse, side) is None:
            self.count += 1
            setattr(horse, side, Horse("h%d" % self.count))
        return getattr(horse, side)


def lines(stud, horse, depth, g=0):
    """Depth first, sire before dam; an unknown horse keeps its place and its ancestors'."""
    yield " " + "   " * g + (UNKNOWN if horse is None else horse.name)
    if g + 1 == depth:
        return
    for side in ("sire", "dam"):
        parent = None if horse is None or horse.name == UNKNOWN else stud.parent(horse, side)
        yield from lines(stud, parent, depth, g + 1)


def write(name, header, body):
    text = "\r\n".join([header] + list(body)) + "\r\n"
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(text.encode("cp932"))


def main():
    stud = Stud()
    cross = Horse("クロスオー")                 # 3 x 4
    deep = Horse("Deep One")                  # 5 x 6, inside the parents' generations 4 and 5
    sib_sire, sib_dam = Horse("SibSire"), Horse("SibDam")
    brother = Horse("Brother", sib_sire, sib_dam)  # full brother and sister: one blood, 4 x 4
    sister = Horse("Sister", sib_sire, sib_dam)
    unknown = Horse(UNKNOWN)

    sire = Horse("Papa (12 c)")
    dam = Horse("Mama  (7 f)")
    foal = Horse("Foal", sire, dam)

    def place(horse, path, who):
        """Puts `who` at the end of the sire (0) / dam (1) choices `path` from `horse`."""
        for step in path[:-1]:
            horse = stud.parent(horse, ("sire", "dam")[step])
        setattr(horse, ("sire", "dam")[path[-1]], who)

    place(foal, [0, 0, 1], cross)           # (3, 1)
    place(foal, [1, 0, 0, 1], cross)        # (4, 9)
    place(foal, [0, 1, 0, 0], brother)      # (4, 4)
    place(foal, [1, 1, 0, 1], sister)       # (4, 13)
    place(foal, [0, 1, 1, 0, 1], deep)      # (5, 13)
    place(foal, [1, 1, 1, 0, 0, 1], deep)   # (6, 57)
    place(foal, [1, 0, 1], unknown)         # (3, 5) unknown

    write("Foal.PED", "Foal", lines(stud, foal, 10))
    write("FoalSire.PED", "Foal's sire", lines(stud, sire, 10))
    write("FoalDam.PED", "Foal's dam", lines(stud, dam, 10))

    # Four generations as lines (15), the fifth as second entries, one per line: 15 of its 16.
    fifth = ["s5.%d (%d f)" % (k, k + 1) for k in range(15)]
    shallow = []
    for text in lines(stud, Horse("Shallow"), 4):
        g = (len(text) - len(text.lstrip(" ")) - 1) // 3
        name = text.strip() if text.strip() == UNKNOWN else text.strip() + " (%d c)" % (g + 20)
        shallow.append(" " + "   " * g + name + ("   " + fifth.pop(0) if fifth else ""))
    write("ShallowDam.ped", "Shallow", shallow)

    write("NoHorse.PED", "No horse", [" " + UNKNOWN, "    NamedSire", "    NamedDam"])


if __name__ == "__main__":
    main()
