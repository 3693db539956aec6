// Hand-built analysed pedigrees for the report tests: names, keys, marks and the cross list
// set directly, as the reader, the equal-blood lookup and the cross analysis would leave them.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "analysis/corvane_analyze.h"
#include "analysis/pooled_name.h"
#include "report/page_composing.h"
#include "report/report_writer.h"
#include "report/run_options.h"
#include "report/static_page.h"

// A horse with what its run would hold for it: the pool of its names, the options its pages
// are drawn with and a worker's page workspace.
struct ReportHorse : CorvaneAnalyze {
  PooledName Name(std::string_view text) { return Names.Intern(text); }
  PageCaches& Caches() { return Pages.Caches(); }
  SlotCrossNumbers CrossNumbers() { return CrossNumbersOfSlots(*this, Caches().CrossNumberOf); }

  NamePool Names;
  RunOptions Options;
  ReportWorkspace Pages;
};

// The pages as the writers compose them for the file, with CR LF line ends.
inline std::string StaticPage(ReportHorse& a) {
  std::string page;
  ComposeHtmlReport(page, a, a.Options, a.Pages);
  return page;
}
inline std::string ScriptPage(ReportHorse& a) {
  std::string page;
  ComposeScriptReport(page, a, a.Options, a.Pages);
  return page;
}

// `text` with one CR less before every LF: a piece of the static page as its expectations are
// written, with bare LF.
inline std::string WithLfLineEnds(std::string_view text) {
  std::string lf;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    lf += text[i];
  }
  return lf;
}

// The static page's pedigree table rows and cross list, as ComposeHtmlReport appends them,
// with bare LF.
inline std::string PedigreeTableRows(ReportHorse& a, BadPosCounts& counts) {
  std::string out;
  AppendPedigreeTableRows(out, a, a.Options, a.CrossNumbers(), a.Caches(), counts);
  return WithLfLineEnds(out);
}
inline std::string StaticCrossList(ReportHorse& a) {
  std::string out;
  AppendStaticCrossList(out, a, a.CrossNumbers());
  return WithLfLineEnds(out);
}

inline void SetHorse(ReportHorse& a, SlotPos p, const std::string& name, int32_t mark = MarkNone) {
  a.Slots[p].Name = a.Name(name);
  a.Slots[p].EqualKey = a.Slots[p].Name;
  a.Slots.Mark(p) = mark;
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
  for (SlotPos p : positions) a.Slots.Mark(p) = MarkCross;
  for (SlotPos p : others) a.Slots.Mark(p) = MarkRepeat;
  e.Flags = (positions.size() > 0 ? kFlagCross : 0) | (others.size() > 0 ? kFlagShifted : 0);
  a.CrossList.push_back(e);
  return a.CrossList.back();
}
