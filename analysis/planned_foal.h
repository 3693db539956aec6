// The foal of a planned mating. It has no PED file of its own: its pedigree is its sire's
// pedigree on the sire's side and its dam's on the dam's side, one generation further back.
#pragma once

#include <string>
#include <string_view>

#include "analysis/corvane_analyze.h"
#include "analysis/pooled_name.h"

// The foal's name: the sire's and the dam's names, each without the annotation that ends it
// and the spaces before that, joined by "×" (81 7E): "Sire×Dam". A lead byte that ends the
// sire's name alone is left out, so that "×" stays a character of its own.
std::string PlannedFoalName(std::string_view sireName, std::string_view damName);

// Fills the names of `foal`, a freshly constructed object, from two pedigrees already read:
// the foal's (g, k) is the sire's (g-1, k) for k below 2^(g-1), else the dam's
// (g-1, k - 2^(g-1)). The parents' ninth generations lie beyond the foal's pedigree. The foal
// itself is named by PlannedFoalName, entered into `names`: the pool of the parents' names.
void LoadPlannedFoal(CorvaneAnalyze& foal, const CorvaneAnalyze& sire, const CorvaneAnalyze& dam,
                     NamePool& names);
