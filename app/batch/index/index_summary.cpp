// The rows of the batch index, read from the analysis objects with the same functions the
// reports use.
#include <algorithm>
#include <array>
#include <string_view>

#include "analysis/pedigree_position.h"
#include "app/batch/index/batch_index.h"
#include "app/batch/index/index_text.h"
#include "report/report_parts.h"
#include "report/report_text.h"

namespace {

// How often each generation occurs on one side of the pedigree.
using GenerationCounts = std::array<int, kGenerations>;

constexpr std::string_view kGenerationSeparator = "・";
constexpr std::string_view kSideSeparator = "×";

// Each generation as often as it occurs, smallest first, joined by "・", written at `at`.
// Generations are single digits.
char* WriteGenerations(char* at, const GenerationCounts& counts) {
  bool first = true;
  for (int g = 0; g < kGenerations; ++g) {
    for (int n = 0; n < counts[g]; ++n) {
      if (!first) at = std::copy(kGenerationSeparator.begin(), kGenerationSeparator.end(), at);
      first = false;
      *at++ = static_cast<char>('0' + g);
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

// The places in EqualEntries of each cross's members, as lists through the entries, in list
// order. A member belongs to the first cross that counts under its group's head; the heads
// are found through the marks the crosses left on their names, without a table of the row's.
class CrossMemberLists {
 public:
  static constexpr int kNone = -1;

  CrossMemberLists(const CorvaneAnalyze& a, IndexNameTexts& texts, size_t mark) {
    first_.fill(kNone);
    int cross = kNone;  // of the head of EqualEntries[m]
    for (size_t m = 0; m < a.EqualEntries.size() && m < CorvaneAnalyze::kMaxEqualEntries; ++m) {
      const EqualPair& pair = a.EqualEntries[m];
      if (pair.Head.empty()) break;
      // The members of a group mostly follow one another: their head is looked up once.
      if (m == 0 || pair.Head != a.EqualEntries[m - 1].Head) {
        const IndexName* head = texts.Find(pair.Head);
        cross =
            head != nullptr && head->MarkedRow == mark ? static_cast<int>(head->FirstCross) : kNone;
      }
      if (cross != kNone) Add(cross, static_cast<int>(m));
    }
  }
  int First(size_t cross) const { return first_[cross]; }
  int Next(int member) const { return next_[member]; }

 private:
  void Add(int cross, int member) {
    if (first_[cross] == kNone) {
      first_[cross] = static_cast<int16_t>(member);
    } else {
      next_[last_[cross]] = static_cast<int16_t>(member);
    }
    last_[cross] = static_cast<int16_t>(member);
    next_[member] = kNone;
  }

  std::array<int16_t, CorvaneAnalyze::kMaxCrossEntries> first_;
  std::array<int16_t, CorvaneAnalyze::kMaxCrossEntries> last_;
  std::array<int16_t, CorvaneAnalyze::kMaxEqualEntries> next_;
};

// Adds the crosses with their heads and notations; marks each head with the first cross that
// counts under it.
void AddCrosses(const CorvaneAnalyze& a, IndexNameTexts& texts, size_t mark, IndexRowText& row) {
  for (int i = 0; i < row.Kinds; ++i) {
    const CrossEntry& e = a.CrossList[i];
    IndexName& head = texts.Of(e.Name);
    if (head.MarkedRow != mark) head = {head.Text, mark, static_cast<size_t>(i)};
    AddCross(row, head);
    AppendCrossNotation(row.Notations, e);
    EndCross(row);
  }
}

// The names of each cross as CrossHorseNames gives them: the members of its group in
// EqualEntries, or its own name alone. A cross whose name is listed twice (two bands) takes
// the names of the first.
void AddCrossNames(const CorvaneAnalyze& a, IndexNameTexts& texts, size_t mark, IndexRowText& row) {
  const CrossMemberLists members(a, texts, mark);
  for (IndexRowText::Cross& cross : row.Crosses) {
    cross.FirstName = row.Names.size();
    int member = members.First(cross.Head->FirstCross);
    if (member == CrossMemberLists::kNone) row.Names.push_back(cross.Head->Text);
    for (; member != CrossMemberLists::kNone; member = members.Next(member)) {
      row.Names.push_back(texts.Of(a.EqualEntries[member].Member).Text);
    }
    cross.NameCount = row.Names.size() - cross.FirstName;
  }
}

void ClearRowText(IndexRowText& row) {
  row.Kinds = 0;
  row.Crosses.clear();
  row.Names.clear();
  row.Notations.clear();
  row.WeakAndDefect.clear();
  row.InfluenceBalance.clear();
}

void ReadFigures(const CorvaneAnalyze& a, IndexNameTexts& texts, IndexRowText& row) {
  row.Kinds = static_cast<int>(KindCount(a, PageKind::Static));
  const size_t mark = texts.NextRow();
  AddCrosses(a, texts, mark, row);
  AddCrossNames(a, texts, mark, row);
  const std::array<int, 32> bad = ComputeBadPos(a);
  const int weak = static_cast<int>(std::count(bad.begin(), bad.end(), 2));
  const int defect = static_cast<int>(std::count(bad.begin(), bad.end(), 1));
  AppendWeakAndDefectUtf8(row.WeakAndDefect, weak, defect);
  row.InfluenceBalance = InfluenceBalance(a);
}

}  // namespace

// The cross analysis lists the dam's side first; the notation puts each side in order, which
// counting the generations gives without sorting. The generations are written into room made
// for them at once: a notation is many pieces of a few bytes, and there are thousands a run.
void AppendCrossNotation(std::string& out, const CrossEntry& e) {
  GenerationCounts sire{};
  GenerationCounts dam{};
  for (SlotPos p : e.Positions) ++(OnSireSide(p) ? sire : dam)[p.Generation];
  constexpr std::string_view kOpening = " (";
  const size_t start = out.size();
  out.resize(start + (1 + kGenerationSeparator.size()) * e.Positions.size() +
             kSideSeparator.size() + kOpening.size());
  char* at = WriteGenerations(out.data() + start, sire);
  at = std::copy(kSideSeparator.begin(), kSideSeparator.end(), at);
  at = WriteGenerations(at, dam);
  at = std::copy(kOpening.begin(), kOpening.end(), at);
  out.resize(static_cast<size_t>(at - out.data()));
  AppendBloodQuantity(out, e);
  out += ')';
}

std::string CrossNotation(const CrossEntry& e) {
  std::string out;
  AppendCrossNotation(out, e);
  return out;
}

void ReadRowText(const IndexHorse& horse, IndexNameTexts& texts, IndexRowText& row) {
  ClearRowText(row);
  const CorvaneAnalyze& a = *horse.Analysis;
  row.PedFile = horse.PedFile;
  row.ReportFile = horse.ReportFile;
  row.Failure = horse.Failure;
  std::string_view name = a.Slots[0][0].Name;
  row.HorseName = texts.Of(name).Text;
  if (!row.Failed()) ReadFigures(a, texts, row);
}

void ReadRowText(const IndexRow& source, IndexNameTexts& texts, IndexRowText& row) {
  ClearRowText(row);
  row.PedFile = source.PedFile;
  row.ReportFile = source.ReportFile;
  row.Failure = source.Failure;
  row.HorseName = texts.Of(source.HorseName).Text;
  row.Kinds = source.Kinds;
  for (const IndexCross& cross : source.Crosses) {
    AddCross(row, texts.Of(cross.Head));
    for (const std::string& name : cross.HorseNames) row.Names.push_back(texts.Of(name).Text);
    row.Notations += cross.Notation;
    EndCross(row);
  }
  row.WeakAndDefect = source.WeakAndDefect;
  row.InfluenceBalance = source.InfluenceBalance;
}
