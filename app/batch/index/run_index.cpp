#include "app/batch/index/run_index.h"

#include <utility>
#include <vector>

#include "app/batch/index/index_text.h"
#include "app/batch/index/mating_rows.h"
#include "app/batch/spare_pool.h"

namespace {

// The row of a horse made in the maker's buffers, which the next row reuses.
void ReadCompact(IndexRowMaker& maker, const CorvaneAnalyze& horse, const PedigreeFigures& figures,
                 const AncestorNotebook* notebook) {
  ReadIndexFigures(horse, figures, maker.Figures, notebook, maker.Texts);
  ReadCompactRow(horse, maker.Figures, maker.Compact);
}

// A row that shows only the horse's name, for a horse whose row shows its failure.
void ReadNameOnly(std::string_view horseName, CompactIndexRow& row) {
  row = CompactIndexRow();
  row.Texts = horseName;
  row.HorseName = {0, static_cast<uint32_t>(horseName.size())};
}

// Each row's text is made on its worker and written as it comes.
class PlainIndex : public RunIndex {
 public:
  PlainIndex(const std::string& folder, bool notedColumn)
      : builder_(folder, notedColumn), notedColumn_(notedColumn) {}

  void AddPath(std::string_view name, std::string_view failure) override {
    AddFailed({nullptr, name, {}, failure, {}});
  }
  std::unique_ptr<MadeIndexRow> MakeRow(const RunIndexRow& row, const CorvaneAnalyze& horse,
                                        const PedigreeFigures& figures,
                                        const AncestorNotebook* notebook) override {
    std::unique_ptr<IndexRowMaker> maker = makers_.Take();
    ReadIndexFigures(horse, figures, maker->Figures, notebook, maker->Texts);
    ReadRowText(horse, maker->Figures, {nullptr, row.PedFile, row.ReportFile, {}, row.OtherParent},
                maker->Texts, maker->Row);
    std::unique_ptr<Made> made = made_.Take();
    RenderIndexRow(maker->Row, notedColumn_, maker->Field, made->Rendered, LineEnds::CrLf);
    made->HorseName = horse.Slots[0][0].Name.View();
    makers_.GiveBack(std::move(maker));
    return made;
  }
  // Of a failed file only the failure is shown. The row's buffers go back to the workers.
  void AddHorse(const RunIndexRow& row, std::unique_ptr<MadeIndexRow> made) override {
    std::unique_ptr<Made> horse(static_cast<Made*>(made.release()));
    if (horse != nullptr && row.Failure.empty()) {
      builder_.AddRow(horse->Rendered);
    } else {
      ReadNameOnly(horse != nullptr ? std::string_view(horse->HorseName) : std::string_view(),
                   named_);
      AddFailed({&named_, row.PedFile, {}, row.Failure, row.OtherParent});
    }
    if (horse != nullptr) made_.GiveBack(std::move(horse));
  }
  std::string Write() override { return builder_.Write(); }

 private:
  struct Made : MadeIndexRow {
    RenderedIndexRow Rendered;
    std::string HorseName;  // for a row that shows the horse's failure after all
  };

  // Failed rows are few: they are made on the run's thread.
  void AddFailed(const IndexHorse& horse) {
    ReadRowText(horse, own_.Texts, own_.Row);
    RenderIndexRow(own_.Row, notedColumn_, own_.Field, own_.Rendered, LineEnds::CrLf);
    builder_.AddRow(own_.Rendered);
  }

  BatchIndexBuilder builder_;
  bool notedColumn_;
  // What the workers make rows with, one set for each row being made at once: each keeps the
  // texts of the names it met, so that a name is converted once per set rather than once a
  // row. Which set makes a row changes nothing in it.
  SparePool<IndexRowMaker> makers_;
  // The rows on their way from the workers to the run's thread: each is made in the buffers
  // of one that has been added, so that no row is copied nor freed on the run's thread.
  SparePool<Made> made_;
  IndexRowMaker own_;      // of the run's thread
  CompactIndexRow named_;  // a failed horse's name
};

// The foals are ordered by their crosses when the index is written: until then each one's row
// waits in the kept rows' file, and only its rank in memory.
class MatingIndex : public RunIndex {
 public:
  MatingIndex(std::string folder, bool notedColumn, MatingIndexHead head)
      : folder_(std::move(folder)),
        notedColumn_(notedColumn),
        head_(std::move(head)),
        matings_{head_.FixedParent, head_.FixedIsSire, head_.FixedParentFile},
        base_(&matings_),
        rows_(folder_) {}

  void AddPath(std::string_view name, std::string_view failure) override {
    rows_.AddPath(name, failure);
  }
  std::unique_ptr<MadeIndexRow> MakeRow(const RunIndexRow& row, const CorvaneAnalyze& horse,
                                        const PedigreeFigures& figures,
                                        const AncestorNotebook* notebook) override {
    std::unique_ptr<IndexRowMaker> maker = makers_.Take();
    ReadCompact(*maker, horse, figures, notebook);
    auto made = std::make_unique<Made>();
    EncodeMatingRow(maker->Compact, made->Row);
    made->Rank = MatingRankOf({&maker->Compact, {}, {}, {}, {}});
    made->ReportFile = row.ReportFile;
    makers_.GiveBack(std::move(maker));
    return made;
  }
  // A mating whose report failed after its row was made shows its foal's name and its failure.
  void AddHorse(const RunIndexRow& row, std::unique_ptr<MadeIndexRow> made) override {
    const auto* foal = static_cast<const Made*>(made.get());
    const bool shown = foal != nullptr && row.Failure.empty();
    const std::string_view reportFile = shown ? std::string_view(foal->ReportFile) : "";
    base_.AddReport(reportFile);
    rows_.Add({row.PedFile, reportFile, row.Failure, row.OtherParent},
              foal != nullptr ? std::string_view(foal->Row) : "",
              shown ? foal->Rank : MatingRank{.Failed = true});
  }
  std::string Write() override {
    return WriteMatingIndex(folder_ + base_.Base(), rows_, matings_, notedColumn_);
  }

 private:
  struct Made : MadeIndexRow {
    std::string Row;  // EncodeMatingRow of the foal's row
    MatingRank Rank;
    std::string ReportFile;
  };

  std::string folder_;
  bool notedColumn_;
  MatingIndexHead head_;
  IndexMatings matings_;  // of head_
  IndexFileBaseFinder base_;
  SparePool<IndexRowMaker> makers_;  // as the plain index's
  KeptMatingRows rows_;
};

}  // namespace

std::unique_ptr<RunIndex> MakeBatchIndex(const std::string& folder, bool notedColumn) {
  return std::make_unique<PlainIndex>(folder, notedColumn);
}

std::unique_ptr<RunIndex> MakeMatingIndex(const std::string& folder, bool notedColumn,
                                          MatingIndexHead head) {
  return std::make_unique<MatingIndex>(folder, notedColumn, std::move(head));
}
