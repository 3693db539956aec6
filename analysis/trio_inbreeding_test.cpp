// The planned foal of a horse's sire and dam, built from their own PED files, is the horse:
// over a thousand trios that tools/make-corpus writes from one population (popular sires on
// both sides of most pedigrees), its coefficients of inbreeding are the horse's own.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "analysis/corvane_analyze.h"
#include "analysis/ped_reader.h"
#include "analysis/pedigree_figures.h"
#include "analysis/planned_foal.h"
#include "analysis/pooled_name.h"

namespace {

std::string TrioFile(int n, const char* role) {
  char stem[16];
  std::snprintf(stem, sizeof stem, "T%04d", n);
  return std::string(CORVANE_TRIOS) + "/" + stem + role + ".PED";
}

}  // namespace

TEST(TrioInbreeding, ThePlannedFoalOfTheParentsFilesIsAsInbredAsTheHorse) {
  NamePool names;
  PedReader reader(names);
  FigureWorkspace workspace;
  PedigreeFigures horseFigures;
  PedigreeFigures foalFigures;
  int inbred = 0;
  for (int n = 1; n <= 1000; ++n) {
    auto horse = std::make_unique<CorvaneAnalyze>();
    auto sire = std::make_unique<CorvaneAnalyze>();
    auto dam = std::make_unique<CorvaneAnalyze>();
    horse->LoadPedFile(TrioFile(n, ""), reader);
    sire->LoadPedFile(TrioFile(n, "-sire"), reader);
    dam->LoadPedFile(TrioFile(n, "-dam"), reader);
    ASSERT_EQ(horse->Slots[1][0].Name, sire->Slots[0][0].Name) << n;
    auto foal = std::make_unique<CorvaneAnalyze>();
    LoadPlannedFoal(*foal, *sire, *dam, names);
    ComputePedigreeFigures(*horse, horseFigures, workspace);
    ComputePedigreeFigures(*foal, foalFigures, workspace);
    EXPECT_EQ(foalFigures.Inbreeding, horseFigures.Inbreeding) << n;
    EXPECT_EQ(foalFigures.SireInbreeding, horseFigures.SireInbreeding) << n;
    EXPECT_EQ(foalFigures.DamInbreeding, horseFigures.DamInbreeding) << n;
    EXPECT_EQ(foalFigures.Known, horseFigures.Known) << n;
    inbred += horseFigures.Inbreeding > 0 ? 1 : 0;
  }
  EXPECT_GT(inbred, 500);  // the trios share their ancestors: most horses are inbred
}
