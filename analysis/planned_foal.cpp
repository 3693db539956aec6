/*
 * Makes a foal's pedigree by copying each parent's pooled names one generation back, and its name
 * by joining the parents' names without their annotations.
 */
#include "analysis/planned_foal.h"

#include "analysis/ped_line.h"

namespace {

constexpr std::string_view kMatingSign = "\x81\x7E";  // ×

std::string_view WithoutAnnotation(std::string_view name) {
  size_t end = AnnotationStart(name);
  // Without an annotation nothing is cut, trailing spaces included.
  if (end == std::string_view::npos) return name;
  while (end > 0 && name[end - 1] == ' ') --end;
  return name.substr(0, end);
}

}  // namespace

std::string PlannedFoalName(std::string_view sireName, std::string_view damName) {
  std::string name(WithoutAnnotation(sireName));
  name += kMatingSign;
  name += WithoutAnnotation(damName);
  return name;
}

void LoadPlannedFoal(CorvaneAnalyze& foal, const CorvaneAnalyze& sire, const CorvaneAnalyze& dam,
                     NamePool& names) {
  foal.Slots[0][0].Name = names.Intern(PlannedFoalName(sire.GetHorseName(), dam.GetHorseName()));
  for (int g = 1; g < kGenerations; ++g) {
    // The size of a parent's whole generation g-1: for g = 3 the sire fills 0 to 3, the dam 4 to
    // 7.
    const int half = PositionsIn(g - 1);
    for (int k = 0; k < half; ++k) {
      foal.Slots[g][k].Name = sire.Slots[g - 1][k].Name;
      foal.Slots[g][half + k].Name = dam.Slots[g - 1][k].Name;
    }
  }
}
