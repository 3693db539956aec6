#include "app/batch/index/run_index.h"

#include <utility>
#include <vector>

namespace {

// Each row is read while the horse is at hand, so that the run need not keep its horses.
class PlainIndex : public RunIndex {
 public:
  PlainIndex(const std::string& folder, bool notedColumn) : builder_(folder, notedColumn) {}

  void AddPath(std::string_view name, std::string_view failure) override {
    builder_.AddHorse({nullptr, name, {}, failure, {}});
  }
  // Of a failed file only the failure is shown.
  void AddHorse(const RunIndexRow& row, std::unique_ptr<CorvaneAnalyze>& horse,
                IndexFigures&& figures) override {
    const CorvaneAnalyze* analysis = horse ? horse.get() : &noHorse_;
    builder_.AddHorse({analysis, row.PedFile, row.ReportFile, row.Failure, row.OtherParent,
                       horse ? &figures : nullptr});
  }
  std::string Write() override { return builder_.Write(); }

 private:
  BatchIndexBuilder builder_;
  CorvaneAnalyze noHorse_;
};

// The foals are ordered by their crosses when the index is written: each is kept until then,
// with the figures of its row.
class MatingIndex : public RunIndex {
 public:
  MatingIndex(std::string folder, bool notedColumn, MatingIndexHead head)
      : folder_(std::move(folder)), notedColumn_(notedColumn), head_(std::move(head)) {}

  void AddPath(std::string_view name, std::string_view failure) override {
    rows_.push_back({true, std::string(name), {}, std::string(failure), {}, nullptr, nullptr});
  }
  void AddHorse(const RunIndexRow& row, std::unique_ptr<CorvaneAnalyze>& horse,
                IndexFigures&& figures) override {
    Row kept{false,
             std::string(row.PedFile),
             std::string(row.ReportFile),
             std::string(row.Failure),
             std::string(row.OtherParent),
             std::move(horse),
             nullptr};
    if (kept.Foal) kept.Figures = std::make_unique<IndexFigures>(std::move(figures));
    rows_.push_back(std::move(kept));
  }
  std::string Write() override {
    std::vector<IndexHorse> horses;
    horses.reserve(rows_.size());
    for (const Row& row : rows_) {
      const CorvaneAnalyze* foal = row.Foal ? row.Foal.get() : &noHorse_;
      horses.push_back({row.Path ? nullptr : foal, row.PedFile, row.ReportFile, row.Failure,
                        row.OtherParent, row.Figures.get()});
    }
    return WriteMatingIndex(folder_, horses,
                            {head_.FixedParent, head_.FixedIsSire, head_.FixedParentFile},
                            notedColumn_);
  }

 private:
  struct Row {
    bool Path;  // a path that gave no file
    std::string PedFile;
    std::string ReportFile;
    std::string Failure;
    std::string OtherParent;
    std::unique_ptr<CorvaneAnalyze> Foal;  // null for a failed file and a path
    std::unique_ptr<IndexFigures> Figures;
  };

  std::string folder_;
  bool notedColumn_;
  MatingIndexHead head_;
  std::vector<Row> rows_;
  CorvaneAnalyze noHorse_;
};

}  // namespace

std::unique_ptr<RunIndex> MakeBatchIndex(const std::string& folder, bool notedColumn) {
  return std::make_unique<PlainIndex>(folder, notedColumn);
}

std::unique_ptr<RunIndex> MakeMatingIndex(const std::string& folder, bool notedColumn,
                                          MatingIndexHead head) {
  return std::make_unique<MatingIndex>(folder, notedColumn, std::move(head));
}
