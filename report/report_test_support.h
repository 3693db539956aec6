// Hand-built analysed pedigrees for the report tests: names, keys, marks and the cross list
// set directly, as the reader, the equal-blood lookup and the cross analysis would leave them.
#pragma once

#include <initializer_list>
#include <string>

#include "analysis/corvane_analyze.h"

inline void SetHorse(CorvaneAnalyze& a, SlotPos p, const std::string& name,
                     int32_t mark = MarkNone) {
  a.Slots[p].Name = name;
  a.Slots[p].EqualKey = name;
  a.Slots[p].Mark = mark;
}

// Appends an entry named after the first position's EqualKey (or the first other position's)
// and marks its positions; Flags follow from which lists are filled.
inline CrossEntry& AddEntry(CorvaneAnalyze& a, std::initializer_list<SlotPos> positions,
                            std::initializer_list<SlotPos> others = {}) {
  CrossEntry e;
  e.Positions = positions;
  e.OtherPositions = others;
  SlotPos first = positions.size() > 0 ? *positions.begin() : *others.begin();
  e.Name = a.Slots[first].EqualKey;
  for (SlotPos p : positions) a.Slots[p].Mark = MarkCross;
  for (SlotPos p : others) a.Slots[p].Mark = MarkRepeat;
  e.Flags = (positions.size() > 0 ? kFlagCross : 0) | (others.size() > 0 ? kFlagShifted : 0);
  a.CrossList.push_back(e);
  return a.CrossList.back();
}
