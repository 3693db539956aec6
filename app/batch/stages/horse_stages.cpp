#include "app/batch/stages/horse_stages.h"

#include <array>
#include <cstdint>

#include "analysis/planned_foal.h"
#include "app/batch/mating_plan.h"
#include "platform/visible_text.h"
#include "register/equal_blood.h"

HorseStages::HorseStages(RunState& run) : run_(run), reader_(run.Names), lookup_(run.Names) {}

// What the later stages need of a file is the names' numbers the reader notes: no slots are
// filled.
PedigreeRead HorseStages::Read(const std::string& path) {
  return NamesRead(ReadCheckedPedFile(path, reader_));
}

PedigreeRead HorseStages::ReadBytes(std::string_view bytes) {
  return NamesRead(ReadCheckedPedBytes(bytes, reader_));
}

PedRefusal HorseStages::ReadParent(const std::string& path, CorvaneAnalyze& parent) {
  return LoadCheckedPedFile(parent, path, reader_);
}

PedigreeRead HorseStages::PlanFoal(const MatingSettings& matings, const CorvaneAnalyze& fixed,
                                   const CorvaneAnalyze& other) {
  readHorse_ = CorvaneAnalyze();
  if (matings.FixedIsSire) {
    LoadPlannedFoal(readHorse_, fixed, other, run_.Names);
  } else {
    LoadPlannedFoal(readHorse_, other, fixed, run_.Names);
  }
  return {PedRefusal::None, std::make_unique<PedigreeNames>(pedigrees_, readHorse_.Slots)};
}

// The reader knows the pool numbers of what it read, without looking each name up again.
PedigreeRead HorseStages::NamesRead(PedRefusal refusal) {
  if (refusal != PedRefusal::None) return {refusal, nullptr};
  return {refusal, reader_.NamesRead(pedigrees_)};
}

void HorseStages::PositionsOf(const PedigreeNames& names, PositionNames& positions) const {
  std::array<uint32_t, kSlotCount> numbers;
  names.Numbers(numbers);
  run_.Names.NamesOf(numbers.data(), numbers.size(), positions.data());
}

void HorseStages::Extract(const PositionNames& positions) {
  ExtractEqualBlood(run_.Register, positions, lookup_);
}

PooledName HorseStages::Extract(const PedigreeNames& names) {
  PositionsOf(names, positions_);
  Extract(positions_);
  return positions_[0];
}

PooledName HorseStages::PrepareExtraction(const PedigreeNames& names, ExtractionInput& input) {
  std::array<uint32_t, kSlotCount> numbers;
  names.Numbers(numbers);
  lookup_.PrepareExtraction(numbers, input);
  PooledName horse;
  run_.Names.NamesOf(numbers.data(), 1, &horse);
  return horse;
}

void HorseStages::Extract(const ExtractionInput& input) {
  ExtractEqualBlood(run_.Register, input, lookup_);
}

// The cross list is left as it was: the analysis writes over the entries of a horse used
// again, keeping their room; the lookup keeps the equal-blood entries' strings for its next
// entries.
void HorseStages::FillIn(const PedigreeNames& names, CorvaneAnalyze& horse) {
  ClearEqualEntries(horse, lookup_);
  names.FillSlots(horse.Slots, run_.Names);
}

void HorseStages::LookUp(CorvaneAnalyze& horse) { FindEqualBlood(horse, run_.Register, lookup_); }

void HorseStages::FindCrosses(CorvaneAnalyze& horse) { horse.AnalyzeCrosses(crosses_); }

const PedigreeFigures& HorseStages::Figures(const CorvaneAnalyze& horse) {
  ComputePedigreeFigures(horse, figures_, figureWork_);
  return figures_;
}

const std::string& HorseStages::Compose(const CorvaneAnalyze& horse,
                                        const PedigreeFigures* figures) {
  page_.clear();
  if (run_.Options.UseDHTML != 0) {
    ComposeScriptReport(page_, horse, run_.Options, pages_, figures, run_.Notes);
  } else {
    ComposeHtmlReport(page_, horse, run_.Options, pages_, figures, run_.Notes);
  }
  return page_;
}

std::string HorseStages::ShownName(std::string_view name) {
  return VisibleText(shownCharacters_.Convert(name));
}
