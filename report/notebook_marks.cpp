// The notebook's marks in the pages and the aids of the analysis table.
#include "report/notebook_marks.h"

#include <algorithm>

#include "platform/codepage.h"
#include "report/page_rules.h"

void NotebookMarks::Use(const AncestorNotebook* notebook) {
  // Notebooks are told apart by address, so pages composed one after another with the same
  // notebook keep the marks and places already found.
  if (notebook == notebook_) return;
  // The stored places index the entries of the notebook used before, so they have to go before
  // another one is taken up.
  Clear();
  notebook_ = notebook;
  if (notebook_ == nullptr) return;
  for (const NotebookEntry& entry : notebook_->Entries()) {
    // Marks are escaped once and kept in the order of the entries, so that an entry's place also
    // finds its mark.
    htmlMarks_.push_back(EscapeHtml(entry.Mark));
  }
}

void NotebookMarks::Clear() {
  notebook_ = nullptr;
  placeOf_.clear();
  htmlMarks_.clear();
}

// Finds the name in the notebook and remembers the result under the name's id. A notebook must be
// in use, as the pointer is followed unchecked.
std::string_view NotebookMarks::LookUp(const PooledName& name) {
  uint32_t id = name.Id();
  // Growing to at least double the size keeps resizes rare, and id + 1024 makes sure the id itself
  // fits: id 5000 with 1024 places gives 6024 places.
  if (id >= placeOf_.size()) placeOf_.resize(std::max<size_t>(2 * placeOf_.size(), id + 1024));
  const NotebookEntry* entry = notebook_->Find(name.View());
  // The index of the entry is stored plus one, so the first entry has place 1 and differs from the
  // 0 of places that resize has just added.
  placeOf_[id] =
      entry == nullptr ? kNoEntry : static_cast<int32_t>(entry - notebook_->Entries().data()) + 1;
  return MarkAt(placeOf_[id]);
}

// The same mark without the memory of NotebookMarks: each call searches the notebook and escapes
// anew. No notebook and no matching entry both give an empty string.
std::string HtmlMarkOf(const AncestorNotebook* notebook, std::string_view name) {
  if (notebook == nullptr) return {};
  const NotebookEntry* entry = notebook->Find(name);
  return entry == nullptr ? std::string() : EscapeHtml(entry->Mark);
}

namespace {

// A cross of the list with the notebook's entries of its horses.
struct NotedCross {
  int64_t Units;  // its blood quantity in units of 1 / 2^9
  // The pointers lead into the notebook and the names are only views, so neither the notebook nor
  // the analysis may change while these are in use.
  std::vector<std::pair<const NotebookEntry*, std::string_view>> Horses;  // entry, name
};

// Keeps the order of the cross list and drops the crosses in which no horse has an entry.
std::vector<NotedCross> NotedCrosses(const CorvaneAnalyze& a, const AncestorNotebook& notebook) {
  std::vector<NotedCross> crosses;
  const size_t listed = ListedCrossCount(a);
  const CrossMembers members(a);
  for (size_t i = 0; i < listed; ++i) {
    const CrossEntry& e = a.CrossList[i];
    if ((e.Flags & kFlagCross) == 0) continue;
    NotedCross cross{BloodUnits(e), {}};
    auto note = [&](std::string_view name) {
      if (const NotebookEntry* entry = notebook.Find(name)) cross.Horses.emplace_back(entry, name);
    };
    int m = members.First(i);
    // As in AppendCross, the entry's own name counts only when the cross has no members.
    if (m == CrossMembers::kNone) note(e.Name);
    for (; m != CrossMembers::kNone; m = members.Next(m)) {
      note(a.EqualEntries[static_cast<size_t>(m)].Member);
    }
    if (!cross.Horses.empty()) crosses.push_back(std::move(cross));
  }
  return crosses;
}

// The name as a cell's first line shows it: the head before "(", folded and escaped.
std::string ShownHead(std::string_view name) {
  // Without a "(" find gives npos and the whole name is kept. "Name (USA)" becomes "Name" once the
  // space before the bracket is removed too.
  std::string_view head = name.substr(0, name.find('('));
  while (!head.empty() && head.back() == ' ') head.remove_suffix(1);
  return EscapeHtml(CorvaneAnalyze::NormalizeHorseName(head));
}

bool Carries(const NotebookEntry& entry, const std::string& tag) {
  return std::find(entry.Tags.begin(), entry.Tags.end(), tag) != entry.Tags.end();
}

}  // namespace

// The noted crosses come first, in list order, then the other noted horses by generation and
// position. An entry appears once, under the name that first led to it, even if several names
// match it.
std::vector<NotedAncestor> NotedAncestors(const CorvaneAnalyze& a,
                                          const AncestorNotebook& notebook) {
  std::vector<NotedAncestor> noted;
  auto listed = [&noted](const NotebookEntry* entry) {
    return std::any_of(noted.begin(), noted.end(),
                       [entry](const NotedAncestor& n) { return n.Entry == entry; });
  };
  const size_t count = ListedCrossCount(a);
  const CrossMembers members(a);
  for (size_t i = 0; i < count; ++i) {
    const CrossEntry& e = a.CrossList[i];
    if ((e.Flags & kFlagCross) == 0) continue;
    auto note = [&](std::string_view name) {
      const NotebookEntry* entry = notebook.Find(name);
      if (entry != nullptr && !listed(entry)) noted.push_back({entry, name, e.Positions, true});
    };
    int m = members.First(i);
    if (m == CrossMembers::kNone) note(e.Name);
    for (; m != CrossMembers::kNone; m = members.Next(m)) {
      note(a.EqualEntries[static_cast<size_t>(m)].Member);
    }
  }
  // Entries before this index came from crosses and already hold all the positions of their cross.
  // The walk over the slots below must not add to them, or their blood would be counted twice.
  const size_t crosses = noted.size();
  for (int g = 1; g <= kLastGeneration; ++g) {
    for (int k = 0; k < PositionsIn(g); ++k) {
      const PooledName& name = a.Slots[g][static_cast<size_t>(k)].Name;
      if (name.empty()) continue;
      const NotebookEntry* entry = notebook.Find(name.View());
      if (entry == nullptr) continue;
      auto found = std::find_if(noted.begin(), noted.end(),
                                [entry](const NotedAncestor& n) { return n.Entry == entry; });
      if (found == noted.end()) {
        noted.push_back({entry, name.View(), {{g, k}}, false});
      } else if (found - noted.begin() >= static_cast<ptrdiff_t>(crosses)) {
        // A horse outside the listed crosses gathers its positions one by one as the walk meets
        // them.
        found->Positions.push_back({g, k});
      }
    }
  }
  return noted;
}

void AppendNotedAncestorsRow(std::string& out, const CorvaneAnalyze& a,
                             const AncestorNotebook& notebook) {
  out += SJIS("<TR><TH ALIGN=LEFT NOWRAP>注目馬</TH><TD>");
  const std::vector<NotedAncestor> noted = NotedAncestors(a, notebook);
  if (noted.empty()) out += SJIS("無し");
  for (size_t i = 0; i < noted.size(); ++i) {
    const NotedAncestor& n = noted[i];
    if (i > 0) out += "<BR>";
    AppendEscapedHtml(out, n.Entry->Mark);
    AppendHtmlName(out, n.Name);
    out += ' ';
    AppendGenerations(out, n.Positions);
    out += " (";
    char quantity[kLongestBloodQuantity];
    int64_t units = 0;
    // A position in generation g adds 2^(9-g) units of 1/512: generations 1 and 3 give 256 + 64 =
    // 320 units, or 62.5 %.
    for (SlotPos p : n.Positions) units += int64_t{1} << (kLastGeneration - p.Generation);
    out.append(quantity, WriteBloodUnits(quantity, units));
    out += ')';
    if (!n.Entry->Note.empty()) {
      out += ' ';
      AppendEscapedHtml(out, n.Entry->Note);
    }
  }
  out += "</TD></TR>\n";
}

// Each tag adds one piece to the aid of its row: the tag, the blood of its crosses together, and
// their horses. Tags that share a row are separated by <BR>, and a row whose tags no cross carries
// stays empty.
std::array<std::string, kNotebookRows> NotebookAids(const CorvaneAnalyze& a,
                                                    const AncestorNotebook& notebook) {
  std::array<std::string, kNotebookRows> aids;
  const std::vector<NotedCross> crosses = NotedCrosses(a, notebook);
  for (const std::string& tag : notebook.TagOrder()) {
    // The crosses carrying the tag, each under the first of its horses that carries it.
    std::vector<std::pair<int64_t, std::string_view>> carriers;
    int64_t units = 0;
    for (const NotedCross& cross : crosses) {
      // Only the first horse carrying the tag is taken, so a cross with two such members adds its
      // units once. A cross whose horses carry different tags still counts under each of them.
      auto horse = std::find_if(cross.Horses.begin(), cross.Horses.end(),
                                [&tag](const auto& h) { return Carries(*h.first, tag); });
      if (horse == cross.Horses.end()) continue;
      carriers.emplace_back(cross.Units, horse->second);
      units += cross.Units;
    }
    if (carriers.empty()) continue;
    // The strongest cross comes first; the stable sort leaves crosses of equal blood in the order
    // of the list.
    std::stable_sort(carriers.begin(), carriers.end(),
                     [](const auto& x, const auto& y) { return x.first > y.first; });
    std::string& aid = aids[static_cast<size_t>(RowOfTag(tag))];
    if (!aid.empty()) aid += "<BR>";
    aid += EscapeHtml(tag);
    aid += ' ';
    char quantity[kLongestBloodQuantity];
    aid.append(quantity, WriteBloodUnits(quantity, units));
    aid += " (";
    for (size_t i = 0; i < carriers.size(); ++i) {
      if (i > 0) aid += ", ";
      aid += ShownHead(carriers[i].second);
    }
    aid += ')';
  }
  return aids;
}
