#!/usr/bin/env python3
"""Writes the sample PED files of this folder: fictional horses, Shift-JIS text with CR LF.

Every horse of a pedigree is new unless a file places a named horse at a position; a named
horse keeps one ancestry wherever it appears, so its ancestors repeat with it. Run it from
anywhere; it rewrites the files beside itself.
"""

import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))
GENERATIONS = 10
UNKNOWN = "未登録"

# Parts of made-up names, joined two or three at a time.
PARTS = ("アオ アカ アサ アメ イソ イワ ウミ ウタ オカ カゼ カワ キリ クモ コト サト シオ "
         "シマ スズ ソラ タキ タマ ツキ ツユ トモ ナギ ナミ ニジ ノハラ ハナ ハマ ヒカリ "
         "フジ ホシ マツ ミズ ミネ モリ ユキ ユメ ヨル ワカ オー ヒメ ボシ マル ジ "
         "ライト スター ロード キング クイン ダンサー ウイング ローズ ベル リバー").split()


class Horse:
    def __init__(self, name, sire=None, dam=None):
        self.name = name
        self.sire = sire
        self.dam = dam


class Stud:
    """All horses of the samples; parents that no file names are made up once, when needed."""

    def __init__(self, seed):
        self.random = random.Random(seed)
        self.used = set()

    def new_name(self):
        while True:
            name = "".join(self.random.choice(PARTS)
                           for _ in range(self.random.choice((2, 2, 3))))
            if len(name) <= 9 and name not in self.used:
                self.used.add(name)
                return name

    def horse(self, name, sire=None, dam=None):
        assert name not in self.used, name
        self.used.add(name)
        return Horse(name, sire, dam)

    def sire_of(self, horse):
        if horse.sire is None:
            horse.sire = Horse(self.new_name())
        return horse.sire

    def dam_of(self, horse):
        if horse.dam is None:
            horse.dam = Horse(self.new_name())
        return horse.dam


class Pedigree:
    """The horses of one file by position (generation, index)."""

    def __init__(self, stud, placed, unknown=()):
        self.stud = stud
        self.placed = placed
        self.unknown = set(unknown)
        self.check_places()

    def check_places(self):
        # A placed horse decides its whole ancestry, so no other horse may be placed behind
        # it; an unknown place behind it hides what this file does not know.
        for g, k in self.placed:
            for h, j in self.placed:
                assert g == 0 or not (h > g and j >> (h - g) == k), ((g, k), (h, j))

    def walk(self, g=0, k=0, horse=None):
        """(generation, index, horse or None for unknown) depth first, sire before dam."""
        if (g, k) in self.unknown:
            horse = None
        elif (g, k) in self.placed:
            horse = self.placed[(g, k)]
        elif horse is None and g > 0:
            return  # behind an unknown horse
        yield g, k, horse
        if g + 1 == self.depth:
            return
        sire = dam = None
        if horse is not None:
            sire, dam = self.stud.sire_of(horse), self.stud.dam_of(horse)
        yield from self.walk_parent(g + 1, 2 * k, sire)
        yield from self.walk_parent(g + 1, 2 * k + 1, dam)

    def walk_parent(self, g, k, horse):
        if horse is None and (g, k) not in self.placed:
            # Unknown horses keep their places, and so do all their ancestors.
            for h in range(g, self.depth):
                for j in range(k << (h - g), (k + 1) << (h - g)):
                    yield h, j, None
            return
        yield from self.walk(g, k, horse)

    depth = GENERATIONS


def entry_lines(pedigree):
    """One line per position: a margin character, three spaces per generation, the name."""
    ordered = sorted(pedigree.walk(), key=lambda e: depth_first_key(e[0], e[1]))
    return [(g, " " + "   " * g + (UNKNOWN if h is None else h.name)) for g, k, h in ordered]


def depth_first_key(g, k):
    # The path from the horse to (g, k) as sire (0) / dam (1) choices, shorter paths first
    # among equal prefixes: exactly the order of a depth-first listing.
    return [(k >> (g - 1 - i)) & 1 for i in range(g)]


def write(name, header, lines):
    text = "\r\n".join([header] + lines) + "\r\n"
    os.makedirs(os.path.dirname(os.path.join(HERE, name)), exist_ok=True)
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(text.encode("cp932"))


def ten_generations(name, horse_name, pedigree):
    write(name, "血統表 " + horse_name, [line for _, line in entry_lines(pedigree)])


def shallow(name, horse_name, pedigree, annotations):
    """Four generations as lines, the fifth as a second column: the n-th second entry is the
    n-th horse of the fifth generation. A second entry needs the annotation that ends a name."""
    pedigree.depth = 5
    entries = sorted(pedigree.walk(), key=lambda e: depth_first_key(e[0], e[1]))
    last = [h for g, k, h in sorted(e for e in entries if e[0] == 4)]
    lines = []
    for g, k, h in (e for e in entries if e[0] < 4):
        line = " " + "   " * g + annotated(h, k, annotations)
        if last:
            line += "   " + annotated(last.pop(0), len(lines), annotations)
        lines.append(line)
    write(name, "血統表 " + horse_name, lines)


def annotated(horse, index, annotations):
    """The name with its number in this file and c for a sire, f for a dam."""
    if horse is None:
        return UNKNOWN
    sex = "c" if index % 2 == 0 else "f"
    number, sex = annotations.setdefault(horse.name, (len(annotations) + 1, sex))
    return "%s (%d %s)" % (horse.name, number, sex)


def main():
    stud = Stud(seed=20261218)
    h = stud.horse

    # Horses that several samples share.
    mikaze = h("ミカゼオー")
    shiranami = h("シラナミ", sire=mikaze)
    hanamizuki = h("ハナミズキ")
    akatsuki = h("アカツキボシ", sire=mikaze, dam=hanamizuki)   # full brother ...
    yuzuki = h("ユウヅキヒメ", sire=mikaze, dam=hanamizuki)     # ... and sister
    hoshinomiya = h("ホシノミヤ")
    kamikaze = h("カミカゼオー", sire=shiranami)
    kazenoko = h("ｶｾﾞﾉｺ")  # written in half-width katakana, as some databases keep it
    yamato = h("ヤマトタケル")
    sakura, tookaze, tsukinomichi, nanashi, asatsuyu = (
        h(name) for name in ("サクラフブキ", "トオカゼ", "ツキノミチ", "ナナシノゴンベ", "アサツユ"))

    # Crosses in every quarter: シラナミ 3x4, ホシノミヤ 4x5, カミカゼオー 4x5,
    # ミカゼオー 5x5x6 and behind シラナミ. The triple lies beside both crosses.
    ten_generations("Sample.PED", "サクラフブキ", Pedigree(stud, {
        (0, 0): sakura,
        (3, 0): shiranami,
        (4, 10): shiranami,
        (4, 3): hoshinomiya,
        (5, 27): hoshinomiya,
        (4, 6): kamikaze,
        (5, 24): kamikaze,
        (5, 10): mikaze,
        (5, 18): mikaze,
        (6, 46): mikaze,
        (7, 60): kazenoko,
    }))

    # A horse that repeats without forming a cross: generation 3 on the sire's side and
    # generation 6 on the dam's side, two empty generations between them.
    ten_generations("RepeatOnly.PED", "トオカゼ", Pedigree(stud, {
        (0, 0): tookaze,
        (3, 0): yamato,
        (6, 40): yamato,
    }))

    # Full brother and sister: different horses, the same sire and dam. The run joins them
    # in the register, and the cross analysis counts them as one horse: 4x3.
    ten_generations("Siblings.PED", "ツキノミチ", Pedigree(stud, {
        (0, 0): tsukinomichi,
        (4, 4): akatsuki,
        (3, 7): yuzuki,
    }))

    # Unknown ancestors: the dam side of this file does not know ユウヅキヒメ's parents, so
    # this file alone cannot join her with her brother; the register of the run does.
    ten_generations("Unknown.PED", "ナナシノゴンベ", Pedigree(stud, {
        (0, 0): nanashi,
        (4, 2): akatsuki,
        (3, 5): yuzuki,
    }, unknown=[(4, 10), (4, 11), (2, 3), (5, 13)]))

    # A shallow file with the last generation as a second column; the extension is written
    # in lower case, which a folder search takes all the same.
    shallow("Shallow.ped", "アサツユ", Pedigree(stud, {
        (0, 0): asatsuyu,
        (3, 2): kamikaze,
        (4, 12): kamikaze,
    }), annotations={})

    # Matings: a mare and three stallions for her, in a folder of their own. シラナミ stands
    # in both parents' grandparents (a cross of 3x3 in the foal), ホシノミヤ deeper (6x6);
    # アカツキボシ behind one stallion and his full sister ユウヅキヒメ behind the mare make
    # one blood (3x4), カミカゼオー deeper (6x6); the third stallion shares nothing with her.
    hanakaze = h("ハルノカゼ")
    ten_generations("matings/Harunokaze.PED", "ハルノカゼ", Pedigree(stud, {
        (0, 0): hanakaze,
        (2, 1): shiranami,
        (3, 5): yuzuki,
        (5, 18): hoshinomiya,
        (5, 26): kamikaze,
    }))
    ten_generations("matings/sires/Kazamidori.PED", "カザミドリ", Pedigree(stud, {
        (0, 0): h("カザミドリ"),
        (2, 0): shiranami,
        (5, 10): hoshinomiya,
    }))
    ten_generations("matings/sires/Akebono.PED", "アケボノオー", Pedigree(stud, {
        (0, 0): h("アケボノオー"),
        (2, 2): akatsuki,
        (5, 3): kamikaze,
    }))
    ten_generations("matings/sires/Amakaze.PED", "アマカゼ", Pedigree(stud, {
        (0, 0): h("アマカゼ"),
    }))


if __name__ == "__main__":
    main()
