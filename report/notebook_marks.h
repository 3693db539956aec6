// The breeder's notebook (analysis/ancestor_notebook.h) as the pages show it: a marked horse's
// mark before its name, and the aids of the analysis table's rows of judgement.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/ancestor_notebook.h"
#include "analysis/corvane_analyze.h"

// The marks of the names a worker meets, found once per name: a name is looked up in the
// notebook (a fold and a hash) the first time, and by its pool number after that. The names
// are of one pool, the run's, and the notebook is the run's.
class NotebookMarks {
 public:
  // The notebook of the pages to come; null for none. The marks found so far are forgotten
  // when it is another.
  void Use(const AncestorNotebook* notebook);
  const AncestorNotebook* Notebook() const { return notebook_; }
  // The mark of a pedigree name, escaped for HTML; empty without a mark or a notebook.
  std::string_view HtmlMarkOf(const PooledName& name) {
    uint32_t id = name.Id();
    if (notebook_ == nullptr || id == 0) return {};
    if (id < placeOf_.size() && placeOf_[id] != kUnknown) return MarkAt(placeOf_[id]);
    return LookUp(name);
  }
  void Clear();

 private:
  static constexpr int32_t kUnknown = 0;
  static constexpr int32_t kNoEntry = -1;
  std::string_view MarkAt(int32_t place) const {
    return place == kNoEntry ? std::string_view() : htmlMarks_[static_cast<size_t>(place) - 1];
  }
  std::string_view LookUp(const PooledName& name);

  const AncestorNotebook* notebook_ = nullptr;
  std::vector<int32_t> placeOf_;        // by pool number: kUnknown, kNoEntry or entry + 1
  std::vector<std::string> htmlMarks_;  // by entry
};

// The mark of a name escaped for HTML, empty when it has none.
std::string HtmlMarkOf(const AncestorNotebook* notebook, std::string_view name);

// The marked ancestors of a pedigree, crosses first in the order of the cross list, then the
// others in the order of the pedigree (generation, then position); each with the entry that
// marks it, the name it stands under and its positions.
struct NotedAncestor {
  const NotebookEntry* Entry;
  std::string_view Name;
  std::vector<SlotPos> Positions;
  bool Cross;
};
std::vector<NotedAncestor> NotedAncestors(const CorvaneAnalyze& a,
                                          const AncestorNotebook& notebook);

// "<TR><TH ...>注目馬</TH><TD>" and one line per marked ancestor: mark and name, generations,
// blood quantity and note, "★シラナミ 3・5×4・6 (23.438 %) 粘り強い"; 無し when there is none.
void AppendNotedAncestorsRow(std::string& out, const CorvaneAnalyze& a,
                             const AncestorNotebook& notebook);

// The aids of the rows 質・傾向, スピード／スタミナ, 日本向き適性, 成長力 and 距離適性 (in that
// order, NotebookRow), from the crosses of the list and the notebook: per tag of the row that
// a cross carries, the tag, the summed blood quantity of the crosses carrying it and their
// names, strongest first: "スタミナ 31.250 % (Hyperion, Nasrullah)", tags joined by "<BR>".
// Empty for a row whose tags no cross carries.
std::array<std::string, kNotebookRows> NotebookAids(const CorvaneAnalyze& a,
                                                    const AncestorNotebook& notebook);
