// The rows of the batch index, read from the analysis objects with the same functions the
// reports use.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "analysis/pedigree_position.h"
#include "app/batch/index/batch_index.h"
#include "app/batch/index/index_text.h"
#include "platform/codepage.h"
#include "report/page_rules.h"

namespace {

// How often each generation occurs on one side of the pedigree.
using GenerationCounts = std::array<int, kGenerations>;

constexpr std::string_view kGenerationSeparator = "・";
constexpr std::string_view kSideSeparator = "×";

// How often each generation occurs on one side, and which occur at all.
struct SideGenerations {
  GenerationCounts Counts{};
  uint32_t Present = 0;  // bit g: generation g occurs
};

// Each generation as often as it occurs, smallest first, joined by "・", written at `at`.
// Generations are single digits: each after the first is written with its separator at once.
char* WriteGenerations(char* at, const SideGenerations& side) {
  bool first = true;
  for (uint32_t present = side.Present; present != 0; present &= present - 1) {
    const int g = std::countr_zero(present);
    const char digit = static_cast<char>('0' + g);
    for (int n = 0; n < side.Counts[g]; ++n) {
      if (first) {
        *at++ = digit;
        first = false;
        continue;
      }
      const char piece[] = {kGenerationSeparator[0], kGenerationSeparator[1],
                            kGenerationSeparator[2], digit};
      static_assert(kGenerationSeparator.size() + 1 == sizeof piece);
      std::memcpy(at, piece, sizeof piece);
      at += sizeof piece;
    }
  }
  return at;
}

// WeakAndDefect in UTF-8: "無し" stands for none, the weakness (弱点) count comes first.
void AppendWeakAndDefectUtf8(std::string& out, int weak, int defect) {
  if (weak > 0) {
    AppendNumber(out, weak);
  } else {
    out += "無し";
  }
  out += "・";
  if (defect > 0) {
    AppendNumber(out, defect);
  } else {
    out += "無し";
  }
}

void AddCross(IndexRowText& row, const IndexName& head) {
  row.Crosses.push_back({&head, row.Names.size(), 0, row.Notations.size(), 0});
}

void EndCross(IndexRowText& row) {
  IndexRowText::Cross& cross = row.Crosses.back();
  cross.NameCount = row.Names.size() - cross.FirstName;
  cross.NotationSize = row.Notations.size() - cross.NotationStart;
}

CompactIndexRow::Text AddText(CompactIndexRow& row, std::string_view text) {
  CompactIndexRow::Text added{static_cast<uint32_t>(row.Texts.size()),
                              static_cast<uint32_t>(text.size())};
  row.Texts += text;
  return added;
}

// The names of each cross as the reports give them (CrossMembers): the register's members in
// the pedigree, or the cross's own name where it has none.
void AddCompactCrosses(const CorvaneAnalyze& a, const IndexFigures& figures, CompactIndexRow& row) {
  const CrossMembers& members = *figures.Members;
  size_t start = 0;
  for (int i = 0; i < figures.Kinds; ++i) {
    const std::string& head = a.CrossList[static_cast<size_t>(i)].Name;
    CompactIndexRow::Cross& cross = row.Crosses.emplace_back();
    cross.Head = AddText(row, head);
    cross.FirstName = static_cast<uint32_t>(row.Names.size());
    int member = members.First(static_cast<size_t>(i));
    if (member == CrossMembers::kNone) row.Names.push_back(cross.Head);
    for (; member != CrossMembers::kNone; member = members.Next(member)) {
      row.Names.push_back(AddText(row, a.EqualEntries[static_cast<size_t>(member)].Member));
    }
    cross.NameCount = static_cast<uint32_t>(row.Names.size()) - cross.FirstName;
    size_t end = figures.NotationEnds[static_cast<size_t>(i)];
    cross.Notation = AddText(row, std::string_view(figures.Notations).substr(start, end - start));
    start = end;
    cross.Blood = figures.CrossBlood[static_cast<size_t>(i)];
    cross.Caution = figures.CrossCautions[static_cast<size_t>(i)];
  }
}

// The figures of the pedigree the index shows beside those of the analysis table; the crosses'
// blood quantities are read with their notations.
void ReadPedigreeFigures(const PedigreeFigures& pedigree, IndexFigures& figures) {
  figures.Inbreeding = pedigree.Inbreeding;
  figures.InbreedingText.clear();
  AppendInbreedingPercent(figures.InbreedingText, pedigree.Inbreeding);
  figures.CompletenessText.clear();
  AppendCompletenessPercent(figures.CompletenessText, pedigree.Known1To9,
                            PositionsOfGenerations(1, 9));
  figures.Unknown = static_cast<int>(pedigree.UnknownBlocks.size());
  figures.Caution = pedigree.CloseCrosses.empty() ? kCautionNone : kCautionClose;
  if (!pedigree.Homonyms.empty()) figures.Caution |= kCautionHomonym;
  figures.CrossCautions.clear();
  for (int i = 0; i < figures.Kinds; ++i) {
    const int blood = figures.CrossBlood[static_cast<size_t>(i)];
    uint8_t caution = IsCloseCross(blood) ? kCautionClose : kCautionNone;
    if (pedigree.CrossIsHomonym[i] != 0) caution |= kCautionHomonym;
    figures.CrossCautions.push_back(caution);
  }
  // Of more than 128 crosses the index lists the first 128 only; the strongest is one of them
  // but for a pedigree made to be otherwise.
  int strongest = pedigree.StrongestCross.Entry;
  figures.Strongest = strongest < figures.Kinds ? strongest : -1;
}

void ClearRowText(IndexNameTexts& texts, IndexRowText& row) {
  row.NamedBy = &texts;
  texts.Read({}, row.OtherParent);
  row.Number = 0;
  row.Kinds = 0;
  row.Weak = 0;
  row.Defect = 0;
  row.Crosses.clear();
  row.Names.clear();
  row.Notations.clear();
  row.WeakAndDefect.clear();
  row.InfluenceBalance.clear();
  row.InbreedingText.clear();
  row.CompletenessText.clear();
  row.Noted = {};
  row.Unknown = 0;
  row.Strongest = -1;
  row.Caution = kCautionNone;
}

void ReadCompactCrosses(const CompactIndexRow& source, IndexNameTexts& texts, IndexRowText& row) {
  row.Kinds = static_cast<int>(source.Crosses.size());
  for (const CompactIndexRow::Cross& cross : source.Crosses) {
    AddCross(row, texts.Of(source.Of(cross.Head)));
    row.Crosses.back().Blood = cross.Blood;
    row.Crosses.back().Caution = cross.Caution;
    const IndexNameText* headText = row.Crosses.back().Head->Text;
    for (uint32_t i = 0; i < cross.NameCount; ++i) {
      // A cross without members of the register is named by its head, which is found already.
      const CompactIndexRow::Text name = source.Names[cross.FirstName + i];
      const bool isHead = name.Start == cross.Head.Start && name.Size == cross.Head.Size;
      row.Names.push_back(isHead ? headText : texts.Of(source.Of(name)).Text);
    }
    row.Notations += source.Of(cross.Notation);
    EndCross(row);
  }
}

}  // namespace

namespace {

// The cross analysis lists the dam's side first; the notation puts each side in order, which
// counting the generations gives without sorting. The notation is written into room made for
// it at once, in the one pass over the positions that counts the blood quantity too: a
// notation is many pieces of a few bytes, and there are thousands a run. Gives back the blood
// quantity in BloodUnitsOf.
int64_t AppendNotationOf(std::string& out, const CrossEntry& e) {
  SideGenerations sire;
  SideGenerations dam;
  int64_t units = 0;
  for (SlotPos p : e.Positions) {
    SideGenerations& side = OnSireSide(p) ? sire : dam;
    ++side.Counts[p.Generation];
    side.Present |= uint32_t{1} << p.Generation;
    units += int64_t{1} << (kLastGeneration - p.Generation);
  }
  constexpr std::string_view kOpening = " (";
  const size_t start = out.size();
  out.resize(start + (1 + kGenerationSeparator.size()) * e.Positions.size() +
             kSideSeparator.size() + kOpening.size() + kLongestBloodQuantity + 1);
  char* at = WriteGenerations(out.data() + start, sire);
  at = std::copy(kSideSeparator.begin(), kSideSeparator.end(), at);
  at = WriteGenerations(at, dam);
  at = std::copy(kOpening.begin(), kOpening.end(), at);
  at = WriteBloodUnits(at, units);
  *at++ = ')';
  out.resize(static_cast<size_t>(at - out.data()));
  return units;
}

}  // namespace

void AppendCrossNotation(std::string& out, const CrossEntry& e) { AppendNotationOf(out, e); }

// Each horse of the crosses once, as its report's cross list shows it with its mark.
void ReadNotedCrosses(const CorvaneAnalyze& a, const CrossMembers& members, int kinds,
                      const AncestorNotebook& notebook, IndexNameTexts& texts, std::string& noted) {
  std::vector<const NotebookEntry*> seen;
  auto note = [&](std::string_view name) {
    const IndexName& spelling = texts.Of(name);
    const NotebookEntry* entry = texts.NotedAs(spelling, notebook);
    if (entry == nullptr || std::find(seen.begin(), seen.end(), entry) != seen.end()) return;
    seen.push_back(entry);
    if (!noted.empty()) noted += "、";
    texts.AppendUtf8(noted, entry->Mark);
    noted += spelling.Text->Plain;
  };
  for (size_t i = 0; i < static_cast<size_t>(kinds); ++i) {
    int m = members.First(i);
    if (m == CrossMembers::kNone) note(a.CrossList[i].Name);
    for (; m != CrossMembers::kNone; m = members.Next(m)) {
      note(a.EqualEntries[static_cast<size_t>(m)].Member);
    }
  }
}

void ReadIndexFigures(const CorvaneAnalyze& a, const PedigreeFigures& pedigree,
                      IndexFigures& figures, const AncestorNotebook* notebook,
                      IndexNameTexts& texts) {
  figures.Kinds = static_cast<int>(KindCount(a, PageKind::Static));
  figures.Notations.clear();
  figures.NotationEnds.clear();
  figures.CrossBlood.clear();
  for (int i = 0; i < figures.Kinds; ++i) {
    const int64_t blood = AppendNotationOf(figures.Notations, a.CrossList[i]);
    figures.NotationEnds.push_back(figures.Notations.size());
    figures.CrossBlood.push_back(static_cast<int>(blood));
  }
  const std::array<int, 32> bad = ComputeBadPos(a);
  figures.Weak = static_cast<int>(std::count(bad.begin(), bad.end(), 2));
  figures.Defect = static_cast<int>(std::count(bad.begin(), bad.end(), 1));
  figures.WeakAndDefect.clear();
  AppendWeakAndDefectUtf8(figures.WeakAndDefect, figures.Weak, figures.Defect);
  figures.InfluenceBalance = InfluenceBalance(a);
  ReadPedigreeFigures(pedigree, figures);
  figures.Members.emplace(a);
  figures.Noted.clear();
  if (notebook != nullptr)
    ReadNotedCrosses(a, *figures.Members, figures.Kinds, *notebook, texts, figures.Noted);
}

void ReadCompactRow(const CorvaneAnalyze& a, const IndexFigures& figures, CompactIndexRow& row) {
  row.Texts.clear();
  row.Crosses.clear();
  row.Names.clear();
  row.HorseName = AddText(row, a.Slots[0][0].Name.View());
  AddCompactCrosses(a, figures, row);
  row.Weak = figures.Weak;
  row.Defect = figures.Defect;
  row.WeakAndDefect = AddText(row, figures.WeakAndDefect);
  row.InfluenceBalance = AddText(row, figures.InfluenceBalance);
  row.Inbreeding = figures.Inbreeding;
  row.InbreedingText = AddText(row, figures.InbreedingText);
  row.CompletenessText = AddText(row, figures.CompletenessText);
  row.Unknown = figures.Unknown;
  row.Strongest = figures.Strongest;
  row.Caution = figures.Caution;
  row.Noted = AddText(row, figures.Noted);
}

void AppendCautionText(std::string& out, uint8_t caution) {
  if ((caution & kCautionClose) != 0) out += "近親";
  if ((caution & kCautionClose) != 0 && (caution & kCautionHomonym) != 0) out += "・";
  if ((caution & kCautionHomonym) != 0) out += kHomonymMark;
}

NotationParts SplitNotation(std::string_view notation) {
  size_t open = notation.rfind(" (");
  if (open == std::string_view::npos || notation.back() != ')') return {notation, {}};
  return {notation.substr(0, open), notation.substr(open + 2, notation.size() - open - 3)};
}

std::string CrossNotation(const CrossEntry& e) {
  std::string out;
  AppendCrossNotation(out, e);
  return out;
}

void ReadRowText(const IndexHorse& horse, IndexNameTexts& texts, IndexRowText& row) {
  ClearRowText(texts, row);
  row.PedFile = horse.PedFile;
  row.ReportFile = horse.ReportFile;
  row.Failure = horse.Failure;
  if (horse.Row == nullptr) {
    texts.Read({}, row.HorseName);
    return;
  }
  const CompactIndexRow& source = *horse.Row;
  texts.Read(source.Of(source.HorseName), row.HorseName);
  texts.Read(horse.OtherParent, row.OtherParent);
  if (row.Failed()) return;
  ReadCompactCrosses(source, texts, row);
  row.Weak = source.Weak;
  row.Defect = source.Defect;
  row.WeakAndDefect = source.Of(source.WeakAndDefect);
  row.InfluenceBalance = source.Of(source.InfluenceBalance);
  row.InbreedingText = source.Of(source.InbreedingText);
  row.CompletenessText = source.Of(source.CompletenessText);
  row.Unknown = source.Unknown;
  row.Strongest = source.Strongest;
  row.Caution = source.Caution;
  row.Noted = source.Of(source.Noted);
}

namespace {

// A cross's name is the pooled key of its positions: found by the key's number.
const IndexName& HeadOf(const CorvaneAnalyze& a, const CrossEntry& cross, IndexNameTexts& texts) {
  const std::vector<SlotPos>& at = cross.Positions.empty() ? cross.OtherPositions : cross.Positions;
  if (at.empty()) return texts.Of(cross.Name);
  return texts.Of(cross.Name, a.Slots[at.front()].EqualKey.Id());
}

}  // namespace

// The names of each cross as AddCompactCrosses takes them, each found in `texts` at once.
void ReadRowText(const CorvaneAnalyze& a, const IndexFigures& figures, const IndexHorse& horse,
                 IndexNameTexts& texts, IndexRowText& row) {
  ClearRowText(texts, row);
  row.PedFile = horse.PedFile;
  row.ReportFile = horse.ReportFile;
  row.Failure = {};
  texts.Read(a.Slots[0][0].Name.View(), row.HorseName);
  texts.Read(horse.OtherParent, row.OtherParent);
  row.Kinds = figures.Kinds;
  const CrossMembers& members = *figures.Members;
  const std::string_view notations = figures.Notations;
  size_t start = 0;
  for (size_t i = 0; i < static_cast<size_t>(figures.Kinds); ++i) {
    const IndexName& head = HeadOf(a, a.CrossList[i], texts);
    AddCross(row, head);
    row.Crosses.back().Blood = figures.CrossBlood[i];
    row.Crosses.back().Caution = figures.CrossCautions[i];
    int member = members.First(i);
    if (member == CrossMembers::kNone) row.Names.push_back(head.Text);
    for (; member != CrossMembers::kNone; member = members.Next(member)) {
      row.Names.push_back(texts.Of(a.EqualEntries[static_cast<size_t>(member)].Member).Text);
    }
    const size_t end = figures.NotationEnds[i];
    row.Notations += notations.substr(start, end - start);
    start = end;
    EndCross(row);
  }
  row.Weak = figures.Weak;
  row.Defect = figures.Defect;
  row.WeakAndDefect = figures.WeakAndDefect;
  row.InfluenceBalance = figures.InfluenceBalance;
  row.InbreedingText = figures.InbreedingText;
  row.CompletenessText = figures.CompletenessText;
  row.Unknown = figures.Unknown;
  row.Strongest = figures.Strongest;
  row.Caution = figures.Caution;
  row.Noted = figures.Noted;
}

void ReadRowText(const IndexRow& source, IndexNameTexts& texts, IndexRowText& row) {
  ClearRowText(texts, row);
  row.PedFile = source.PedFile;
  row.ReportFile = source.ReportFile;
  row.Failure = source.Failure;
  texts.Read(source.HorseName, row.HorseName);
  texts.Read(source.OtherParent, row.OtherParent);
  row.Kinds = source.Kinds;
  for (const IndexCross& cross : source.Crosses) {
    AddCross(row, texts.Of(cross.Head));
    row.Crosses.back().Blood = cross.Blood;
    row.Crosses.back().Caution = cross.Caution;
    for (const std::string& name : cross.HorseNames) row.Names.push_back(texts.Of(name).Text);
    row.Notations += cross.Notation;
    EndCross(row);
  }
  row.WeakAndDefect = source.WeakAndDefect;
  row.InfluenceBalance = source.InfluenceBalance;
  row.InbreedingText = source.Inbreeding;
  row.CompletenessText = source.Completeness;
  row.Unknown = source.Unknown;
  row.Strongest = source.Strongest;
  row.Caution = source.Caution;
  row.Noted = source.Noted;
}
