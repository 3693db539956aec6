// The batch index: one page (index.html) and one table (index.csv) beside the reports that
// compare every horse of a run. Each row is read from the horse's analysis where the horse is
// analysed, and nothing of the analysis is kept for the index; the files are UTF-8.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/ancestor_notebook.h"
#include "analysis/corvane_analyze.h"
#include "analysis/pedigree_figures.h"
#include "report/page_rules.h"

// What the index warns of, of a horse or of one of its crosses.
enum IndexCaution : uint8_t {
  kCautionNone = 0,
  kCautionClose = 1,    // 近親: a cross of more than 25 % blood
  kCautionHomonym = 2,  // 同名異馬: a name that stands for two horses
};

// One cross of a horse, as its row of the index shows it.
struct IndexCross {
  std::string Head;                     // the name the cross counts under (its register head)
  std::vector<std::string> HorseNames;  // the report's horse names of the cross
  std::string Notation;                 // UTF-8: "4・5×5 (12.500 %)"
  int Blood = 0;                        // BloodUnitsOf the cross
  uint8_t Caution = kCautionNone;       // of this cross: close, its horse a homonym
};

// The figures of a horse's row that need none of the index's names, read from its analysis
// where the horse is analysed.
struct IndexFigures {
  int Kinds = 0;  // 種類・数 as the static page counts it
  int Weak = 0;
  int Defect = 0;
  std::string Notations;               // UTF-8, the first Kinds crosses' one after the other
  std::vector<size_t> NotationEnds;    // where each cross's notation ends in Notations
  std::string WeakAndDefect;           // UTF-8: "無し・3"
  std::string InfluenceBalance;        // "5-0-3-1"
  double Inbreeding = 0;               // F of the horse, 0 to 1
  std::string InbreedingText;          // in %, two decimals: "3.13"
  std::string CompletenessText;        // of generations 1 to 9 in %, one decimal: "61.4"
  int Unknown = 0;                     // 不明: the 欠点 that stand for no ancestor known
  int Strongest = -1;                  // the place of the strongest of the crosses; -1: none
  uint8_t Caution = kCautionNone;      // of the horse
  std::vector<int> CrossBlood;         // of each of the first Kinds crosses: BloodUnitsOf
  std::vector<uint8_t> CrossCautions;  // and what the index warns of
  // UTF-8: the crosses the breeder's notebook marks, each with its mark: "★シラナミ、▽ミカゼオー".
  std::string Noted;
  // The horse names of each cross, for Noted and for the row's names, which read them alike.
  std::optional<CrossMembers> Members;
};

class IndexNameTexts;

// The figures of an analysed horse, into buffers that the next horse may reuse; `pedigree`
// holds the horse's ComputePedigreeFigures.
// With the run's notebook, Noted too, its names' texts as `texts` holds them.
void ReadIndexFigures(const CorvaneAnalyze& a, const PedigreeFigures& pedigree,
                      IndexFigures& figures, const AncestorNotebook* notebook,
                      IndexNameTexts& texts);

// A horse's row in a form of its own, read from its analysis where the horse is analysed, so
// that nothing of the analysis is needed later: every text of the row one after the other in
// one buffer, the names spelt as the pedigree and the register spell them. A run of matings
// keeps its foals' rows in this form, in a file of its own (KeptMatingRows), until it ranks
// them.
struct CompactIndexRow {
  struct Text {
    uint32_t Start = 0;
    uint32_t Size = 0;
  };
  struct Cross {
    Text Head;               // the name the cross counts under
    uint32_t FirstName = 0;  // its horse names in Names
    uint32_t NameCount = 0;
    Text Notation;  // UTF-8: "4・5×5 (12.500 %)"
    int Blood = 0;  // BloodUnitsOf the cross
    uint8_t Caution = kCautionNone;
  };

  std::string_view Of(Text text) const {
    return std::string_view(Texts).substr(text.Start, text.Size);
  }

  std::string Texts;
  Text HorseName;
  std::vector<Cross> Crosses;  // the first Kinds entries of the cross list
  std::vector<Text> Names;
  int Weak = 0;
  int Defect = 0;
  Text WeakAndDefect;
  Text InfluenceBalance;
  double Inbreeding = 0;
  Text InbreedingText;
  Text CompletenessText;
  int Unknown = 0;
  int Strongest = -1;
  uint8_t Caution = kCautionNone;
  Text Noted;
};

// The row of an analysed horse and its figures, into a row that the next horse may reuse.
void ReadCompactRow(const CorvaneAnalyze& a, const IndexFigures& figures, CompactIndexRow& row);

// One row of a run as the index reads it: its horse's row and the names the run knows.
// The views must outlive the use of the row.
struct IndexHorse {
  // Of a failed file only the horse's name is shown; null for a path that gave no file.
  const CompactIndexRow* Row = nullptr;
  std::string_view PedFile;      // the PED file's name as on disk
  std::string_view ReportFile;   // the report beside the index; empty when none
  std::string_view Failure;      // the failure's sentence; empty for an analysed horse
  std::string_view OtherParent;  // of a mating: the other parent's name (Shift-JIS), if read
};

// A run of matings: every foal has the one fixed parent; each file of the run is the other.
struct IndexMatings {
  std::string_view FixedParent;      // its name, Shift-JIS, as its file gives it
  bool FixedIsSire = false;          // the other parents are then mares, else stallions
  std::string_view FixedParentFile;  // its PED file, which names the index
};

// How a matings' index ranks a mating.
struct MatingRank {
  bool Failed = false;
  bool Close = false;     // it has a cross of more than 25 % (近親)
  int Marked = 0;         // 弱点 and 欠点 together, less the 不明 among them
  int Kinds = 0;          // 種類・数
  int Unknown = 0;        // 不明
  double Inbreeding = 0;  // F of the foal
};

// The places of the matings in the order the index lists them: the matings without a close
// cross, then those with one, then the failed ones; within the first two, fewest Marked
// first, then most kinds of crosses, then fewest 不明, then the lowest F, then run order.
std::vector<size_t> MatingOrder(const std::vector<MatingRank>& ranks);

// One horse in a form of its own, for callers without an analysis object. Texts from the
// pedigree are Shift-JIS, the rest UTF-8.
struct IndexRow {
  std::string PedFile;              // the PED file's name as on disk
  std::string ReportFile;           // the report beside the index; empty when none was written
  std::string HorseName;            // normalised; empty when the file could not be read
  std::string OtherParent;          // of a mating: the other parent's name
  std::string Failure;              // the failure's sentence; when set, the figures are left empty
  int Kinds = 0;                    // 種類・数 as the static page counts it
  std::vector<IndexCross> Crosses;  // the first Kinds entries of the cross list
  std::string WeakAndDefect;        // UTF-8: "無し・3"
  std::string InfluenceBalance;     // "5-0-3-1"
  std::string Inbreeding;           // "3.13" (%)
  std::string Completeness;         // "61.4" (%)
  int Unknown = 0;                  // 不明
  int Strongest = -1;               // the place of the strongest cross in Crosses; -1: none
  uint8_t Caution = kCautionNone;   // of the horse
  std::string Noted;                // UTF-8: the crosses the notebook marks, with their marks
};

// The sire's side generations, "×", the dam's side ones, each side's joined by "・", then the
// blood quantity in brackets: "4・5×5 (12.500 %)".
std::string CrossNotation(const CrossEntry& e);

// The two files' texts with bare LF line ends; the CSV begins with the byte-order mark. With
// `matings`, those of a run of matings, whose rows are in the order of the index; and the
// table of their crosses.
std::string IndexPage(const std::vector<IndexRow>& rows, const IndexMatings* matings = nullptr);
std::string IndexCsv(const std::vector<IndexRow>& rows, const IndexMatings* matings = nullptr);
std::string IndexCrossesCsv(const std::vector<IndexRow>& rows, const IndexMatings& matings);

// "index", or as many "_" before it as keep "<name>.html" from being one of the reports.
std::string IndexBaseName(const std::vector<IndexRow>& rows);

// The name of an index's two files without ".html" and ".csv": "index" for a run's index,
// "<stem>-matings" for the matings of the fixed parent's "<stem>.PED" (its file name without
// the last four bytes, as a report's name takes it), so that the indexes of several mares and
// of a run stand side by side in one folder; with as many "_" before it as keep
// "<name>.html" from being one of `reportFiles`.
std::string IndexFileBase(const std::vector<std::string>& reportFiles,
                          const IndexMatings* matings = nullptr);

// IndexFileBase found as the reports come, one at a time: of the reports' names it keeps only
// which of the index's possible names they take.
class IndexFileBaseFinder {
 public:
  explicit IndexFileBaseFinder(const IndexMatings* matings = nullptr);
  void AddReport(std::string_view reportFile);
  std::string Base() const;

 private:
  std::string page_;         // the page's name without any "_": "index.html"
  std::vector<bool> taken_;  // by the number of "_" before it: a report has that name
};

// Writes FOLDER<base>.html and FOLDER<base>.csv, each whole through a temporary file, with
// CR LF line ends, and gives back the page's path. Raises FileError with the path of the file
// that failed.
std::string WriteBatchIndex(const std::string& folder, const std::vector<IndexRow>& rows);
// The name of the table of every mating's crosses beside a matings' table: "<stem>.csv"
// gives "<stem>-crosses.csv".
std::string CrossesTableName(std::string_view tableName);

class KeptMatingRows;

// The same for the foals of a run of matings, in MatingOrder, headed by the fixed parent's
// name, with the other parent in a column of its own, the close matings and the failed ones
// in groups of their own, and a grid of the crosses of the first matings; and beside the
// table, CrossesTableName of it, every mating's crosses: `base`.html, `base`.csv and
// `base`-crosses.csv, `base` the folder text and the IndexFileBase. The rows are read back
// from `rows` in the order of the index; a failure of their file raises FileError with the
// page's path, and nothing is put in place then.
// With `notedColumn` (a run with a notebook), the column 注目馬 of the figures' Noted.
std::string WriteMatingIndex(const std::string& base, KeptMatingRows& rows,
                             const IndexMatings& matings, bool notedColumn = false);

struct RenderedIndexRow;

// The index of a run, made a row at a time as the rows come in run order, so that a run need
// not keep its horses for the index; the rows go to new files beside the old ones at once.
class BatchIndexBuilder {
 public:
  // The index files go into `folder` (a folder text: "" or ending with "/").
  // With `notedColumn` (a run with a notebook), the column 注目馬 of the figures' Noted.
  explicit BatchIndexBuilder(const std::string& folder, bool notedColumn = false);
  ~BatchIndexBuilder();
  BatchIndexBuilder(const BatchIndexBuilder&) = delete;
  BatchIndexBuilder& operator=(const BatchIndexBuilder&) = delete;

  // The next row in run order, as RenderIndexRow made it with CR LF line ends.
  void AddRow(const RenderedIndexRow& row);
  // Puts FOLDER<base>.html and FOLDER<base>.csv in place as WriteBatchIndex does and gives
  // back the page's path. Raises FileError with the path of the file that failed. Without it
  // nothing is left behind.
  std::string Write();

 private:
  struct Rows;
  std::string folder_;
  std::unique_ptr<Rows> rows_;
};
