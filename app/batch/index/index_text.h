// Pieces that the index page and the index table share, and the two writers that build them a
// row at a time: a run of thousands of horses never holds every row, nor a whole page, at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/batch/index/batch_index.h"
#include "platform/codepage.h"
#include "report/page_rules.h"

// & < > and the double quote of a UTF-8 text (a file name, a failure) as entities.
void AppendEscapedUtf8Html(std::string& out, std::string_view utf8);
// A file name as a relative link: every byte but letters, digits and - . _ ~ as %XX.
void AppendPercentEncoded(std::string& out, std::string_view name);

// The two texts of a pedigree name that the index shows, both UTF-8, of the normalised name.
struct IndexNameText {
  std::string Page;  // escaped as the reports escape it
  std::string Plain;
  std::string Normalised;  // Shift-JIS: what tells names apart
  uint32_t Number = 0;     // of the normalised names of its IndexNameTexts, from 0
};

// The hash of a name's text, for tables found by text.
struct NameTextHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const;
};

// A name as the pedigree or the register spells it. Spellings that normalise alike (half- and
// full-width forms) share one Text, as the index shows them as one name.
struct IndexName {
  const IndexNameText* Text = nullptr;
  std::string_view Spelling;  // the Shift-JIS bytes, for an order by name
  uint32_t Number = 0;        // of the spellings of its IndexNameTexts, from 0
};

// The texts of the pedigree's names, converted once per name and run: the popular ancestors
// are cross horses in most rows of a run. Entries stay where they are for the whole run, so
// that names can be compared by their entries.
class IndexNameTexts {
 public:
  // Normalised or not.
  IndexName& Of(std::string_view sjis);
  // The same for a name that is likely the pooled name numbered `poolNumber` (PooledName::Id):
  // a name met before under that number is found by it, without hashing its text. A number
  // that names another text only costs the look-up by text.
  IndexName& Of(std::string_view sjis, uint32_t poolNumber);
  // Null for a name not met before.
  IndexName* Find(std::string_view sjis);
  // The notebook's entry for `name` (AncestorNotebook::Find of its spelling), looked up once
  // per spelling and notebook; null for a name the notebook does not hold.
  const NotebookEntry* NotedAs(const IndexName& name, const AncestorNotebook& notebook);
  // The UTF-8 of a Shift-JIS text, as SjisToUtf8 gives it, appended.
  void AppendUtf8(std::string& out, std::string_view sjis) { utf8_.Append(out, sjis); }
  // The texts of `sjis`, normalised or not, into `text`, whose buffers are reused: for the
  // names that a row alone shows (its horse's, the other parent's), which no two rows share.
  void Read(std::string_view sjis, IndexNameText& text);

 private:
  template <typename Value>
  using ByText = std::unordered_map<std::string, Value, NameTextHash, std::equal_to<>>;

  // The page's and the table's texts of a normalised name.
  void Convert(std::string_view normalised, IndexNameText& text);

  ByText<IndexName> spellings_;
  ByText<IndexNameText> normalised_;
  // The spelling last met under a pool number, in the place the number's low bits choose: a
  // table of fixed size, since one by every pool number would grow with the run's names in
  // every worker's texts; the cross names that recur are few.
  struct MetUnder {
    uint32_t PoolNumber = 0;
    IndexName* Name = nullptr;
  };
  static constexpr size_t kMetUnderPlaces = 4096;
  std::vector<MetUnder> byPoolNumber_ = std::vector<MetUnder>(kMetUnderPlaces);
  // By spelling number, what notebook_ holds of each spelling looked up.
  struct Noted {
    bool LookedUp = false;
    const NotebookEntry* Entry = nullptr;
  };
  const AncestorNotebook* notebook_ = nullptr;
  std::vector<Noted> noted_;
  SjisToUtf8Table utf8_;
  std::string escaped_;
};

// One row as both writers read it. It is made once per row into buffers that the next row
// reuses, so that a row costs no allocations of its own; its views last until the next row.
struct IndexRowText {
  struct Cross {
    const IndexName* Head = nullptr;  // the name the cross counts under
    size_t FirstName = 0;             // its horse names in Names
    size_t NameCount = 0;
    size_t NotationStart = 0;  // its notation in Notations
    size_t NotationSize = 0;
    int Blood = 0;  // BloodUnitsOf the cross
    uint8_t Caution = kCautionNone;
  };

  std::span<const IndexNameText* const> NamesOf(const Cross& cross) const {
    return {Names.data() + cross.FirstName, cross.NameCount};
  }
  std::string_view NotationOf(const Cross& cross) const {
    return std::string_view(Notations).substr(cross.NotationStart, cross.NotationSize);
  }
  bool Failed() const { return !Failure.empty(); }
  bool Close() const { return (Caution & kCautionClose) != 0; }
  // Null when the row has no cross.
  const Cross* StrongestCross() const {
    return Strongest >= 0 && static_cast<size_t>(Strongest) < Crosses.size()
               ? &Crosses[static_cast<size_t>(Strongest)]
               : nullptr;
  }

  const IndexNameTexts* NamedBy = nullptr;  // the texts of Crosses and Names
  std::string_view PedFile;
  std::string_view ReportFile;
  std::string_view Failure;  // when set, the figures are left empty
  IndexNameText HorseName;
  IndexNameText OtherParent;  // of a mating; empty when not known
  size_t Number = 0;          // the place in the run, from 1; 0 for the place in the index
  int Kinds = 0;
  int Weak = 0;
  int Defect = 0;
  std::vector<Cross> Crosses;
  std::vector<const IndexNameText*> Names;
  std::string Notations;         // UTF-8, every cross's one after the other
  std::string WeakAndDefect;     // UTF-8: "無し・3"
  std::string InfluenceBalance;  // "5-0-3-1"
  std::string InbreedingText;    // "3.13" (%); empty when not known
  std::string CompletenessText;  // "61.4" (%)
  int Unknown = 0;
  int Strongest = -1;  // the place of the strongest cross in Crosses; -1: none
  uint8_t Caution = kCautionNone;
  std::string_view Noted;  // UTF-8: the crosses the notebook marks, with their marks
};

// The row of a horse of a run, from its compact row; the views are into `horse`.
void ReadRowText(const IndexHorse& horse, IndexNameTexts& texts, IndexRowText& row);
// The row of an analysed horse straight from its analysis and ReadIndexFigures, the same as
// from its compact row; `horse.Row` and `horse.Failure` are not read. The views are into
// `horse` and `figures`.
void ReadRowText(const CorvaneAnalyze& a, const IndexFigures& figures, const IndexHorse& horse,
                 IndexNameTexts& texts, IndexRowText& row);
// The row of an IndexRow; the views are into `source`.
void ReadRowText(const IndexRow& source, IndexNameTexts& texts, IndexRowText& row);

// The notation of CrossNotation, appended.
void AppendCrossNotation(std::string& out, const CrossEntry& e);

// The warnings joined by "・": "近親", "同名異馬", "近親・同名異馬"; nothing for none.
void AppendCautionText(std::string& out, uint8_t caution);
// The mark after a cross whose horse is a homonym.
constexpr std::string_view kHomonymMark = "同名異馬";

// A notation's two parts: "3×4" and "18.750 %".
struct NotationParts {
  std::string_view Generations;
  std::string_view Blood;
};
NotationParts SplitNotation(std::string_view notation);

// Takes a writer's text in pieces, with bare LF line ends.
using IndexTextSink = std::function<void(std::string_view)>;

// The crosses of a row as the cross horse table counts them: each cross's head and horse
// names as the IndexNameTexts that named the row holds them. Its entries are never changed
// once made, and a row reaches the run's thread only after they were, so that the run's
// thread may read them while their worker makes others; it reads only those that the rows of
// one IndexNameTexts bring for the first time, and finds the others by their numbers.
struct IndexRowCrosses {
  struct Cross {
    const IndexName* Head = nullptr;  // the name the cross counts under
    uint32_t FirstName = 0;           // in Names
    uint32_t NameCount = 0;
  };

  const IndexNameTexts* NamedBy = nullptr;
  std::vector<const IndexNameText*> Names;
  std::vector<Cross> Crosses;
};

// The crosses of `row`, into buffers that the next row may reuse; none of a failed row.
void ReadRowCrosses(const IndexRowText& row, IndexRowCrosses& crosses);

// A row of a plain run's index as its page and its table show it, all but its number, made
// where the horse is analysed, so that the run's thread only puts the rows in order; and what
// the cross horse table needs of it. Of what made it, it refers only to the entries of the
// IndexNameTexts that named its crosses.
struct RenderedIndexRow {
  bool Failed = false;
  std::string ReportFile;  // empty when none was written
  std::string Page;        // the horse table's row after its number cell, its line end included
  std::string Table;  // the table's line after its number: from the comma on, line end included
  std::string Link;   // the row's name as the cross horse table shows it; empty when failed
  IndexRowCrosses Crosses;
};

// `out` is cleared first; its buffers are reused. `field` is room for a field before it is
// quoted. With `ends` CrLf, the texts have the line ends of the files, so that the writers
// hand them on as they are.
void RenderIndexRow(const IndexRowText& row, bool notedColumn, std::string& field,
                    RenderedIndexRow& out, LineEnds ends = LineEnds::Lf);

// The cells of a row of the horse table after its number, up to the row's line end, with the
// row's name shown as `link`. With `matings`, those of a run of matings.
void AppendRowCells(std::string& out, const IndexRowText& row, std::string_view link, bool matings,
                    bool notedColumn);
// The row's name as the tables show it, a link where the report was written.
void AppendRowLink(std::string& out, const IndexRowText& row);
// The fields of a row of the table after its number, from the comma on, up to the line end.
// `field` is room for a field before it is quoted.
void AppendTableFields(std::string& out, std::string& field, const IndexRowText& row, bool matings,
                       bool notedColumn);

// What a row is made with, kept from row to row by whoever makes rows.
struct IndexRowMaker {
  IndexFigures Figures;
  CompactIndexRow Compact;
  IndexNameTexts Texts;
  IndexRowText Row;
  RenderedIndexRow Rendered;
  std::string Field;
};

// A cross horse of the run: its report names in the order first met, and the rows of the
// horses in which it is a cross.
struct CrossHorse {
  std::vector<uint32_t> Names;  // CrossHorseTally::PageOf each
  std::vector<size_t> Rows;
};

// Gathers the cross horses row by row. The rows' names are found by the numbers their
// IndexNameTexts gave them, which must outlive the adding of the rows; texts are looked up
// only for the names that the rows of one IndexNameTexts bring for the first time.
class CrossHorseTally {
 public:
  // Failed rows have no crosses to count.
  void Add(const IndexRowCrosses& crosses, size_t rowIndex);
  // Every cross horse, the one in most horses first; ties in the order the run first met them.
  std::vector<CrossHorse> Ranked();
  // The page text of a horse name of the cross horses.
  std::string_view PageOf(uint32_t name) const { return pages_[name]; }

 private:
  static constexpr uint32_t kNotMet = UINT32_MAX;
  // The tally's numbers of the names of one IndexNameTexts, by that one's numbers.
  struct Numbering {
    const IndexNameTexts* Texts = nullptr;
    std::vector<uint32_t> Heads;
    std::vector<uint32_t> Names;
  };

  Numbering& NumberingOf(const IndexNameTexts* texts);
  // The tally's number of a name that its texts' numbering has not met yet.
  uint32_t HeadNumber(Numbering& numbering, const IndexName& head);
  uint32_t NameNumber(Numbering& numbering, const IndexNameText& name);

  template <typename Value>
  using ByText = std::unordered_map<std::string, Value, NameTextHash, std::equal_to<>>;

  std::vector<CrossHorse> horses_;  // by head number, in the order first met
  ByText<uint32_t> byHead_;         // by the name the cross counts under, as it is spelt
  ByText<uint32_t> byName_;         // by the normalised horse name
  std::vector<std::string> pages_;  // by horse name number
  std::vector<Numbering> numberings_;
};

// The crosses of the first matings of an index as a grid: a row per horse that is a cross in
// one of them, a column per mating.
class CrossGrid {
 public:
  static constexpr size_t kMaxColumns = 50;

  struct Cell {
    size_t Column = 0;
    std::string Html;  // "3×4<br>18.750 %", the crosses of one horse one under the other
    bool Close = false;
  };
  struct Row {
    const IndexName* Head = nullptr;
    std::vector<const IndexNameText*> HorseNames;
    std::vector<Cell> Cells;  // by column, one per column at most
    int Blood = 0;            // the largest of its crosses, in BloodUnitsOf
  };

  // The next mating in index order, its column headed by `heading` (HTML). Failed matings
  // get no column, nor any after the first kMaxColumns.
  void Add(const IndexRowText& row, std::string_view heading);
  const std::vector<std::string>& Headings() const { return headings_; }
  // In most columns first, then with the largest blood quantity, then by the name's bytes.
  std::vector<Row> Ranked();

 private:
  std::vector<std::string> headings_;
  std::vector<Row> rows_;
  std::unordered_map<const IndexName*, size_t> byHead_;
};

// What the index of a run of matings shows beyond that of a plain run.
struct MatingIndexText {
  std::string Heading;                  // UTF-8, escaped: "<name> の配合一覧"
  std::string_view OtherParentHeading;  // "種牡馬" or "繁殖牝馬"
};

MatingIndexText MatingIndexTextOf(const IndexMatings& matings, IndexNameTexts& texts);

// index.html: the head and the horse table's first rows as soon as it is made, a row per
// AddRow, the rest of the page at Finish. With `matings`, the page of a run of matings.
class IndexPageWriter {
 public:
  // With `notedColumn`, a column 注目馬 before the PED file's: the run has a notebook. With
  // `ends` CrLf (a plain run's page only), the text is handed on with CR LF line ends, and
  // the rendered rows must have them.
  explicit IndexPageWriter(IndexTextSink sink, const MatingIndexText* matings = nullptr,
                           bool notedColumn = false, LineEnds ends = LineEnds::Lf);
  void AddRow(const IndexRowText& row);
  // The next row of a plain run's index, rendered with the writer's line ends.
  void AddRow(const RenderedIndexRow& row);
  void Finish();

 private:
  // Text of the writer's own, with bare LF line ends, in the line ends it hands on.
  void AppendOwn(std::string_view text);
  void AppendCrossHorseTable();
  void AppendLinks(const std::vector<size_t>& rows);
  void AppendGroupHeading(const IndexRowText& row);
  void AppendCrossGrid();
  std::string_view SeparatedLinkOf(size_t row) const;
  void FlushWhenFull();

  IndexTextSink sink_;
  const MatingIndexText* matings_;
  bool notedColumn_;
  LineEnds ends_;
  std::string out_;
  // Each row's name as the tables show it, a link where the report was written, one after the
  // other, each after the separator of the cross horse table; failed rows keep an empty one,
  // as that table never shows them.
  std::string links_;
  std::vector<size_t> linkEnds_;
  CrossHorseTally crossHorses_;
  RenderedIndexRow rendered_;  // of a plain run's row given as text
  std::string field_;
  // Of a run of matings: the rows so far, the group of the last row (0 the plain ones, 1 the
  // close, 2 the failed) and the grid of their crosses.
  size_t matingRows_ = 0;
  int group_ = 0;
  CrossGrid grid_;
};

// index.csv: the byte-order mark and the heading line as soon as it is made, a line per AddRow.
class IndexCsvWriter {
 public:
  // With `notedColumn`, a last column 注目馬. With `ends` CrLf, as the page writer.
  explicit IndexCsvWriter(IndexTextSink sink, const MatingIndexText* matings = nullptr,
                          bool notedColumn = false, LineEnds ends = LineEnds::Lf);
  void AddRow(const IndexRowText& row);
  // The next row of a plain run's index, rendered with the writer's line ends.
  void AddRow(const RenderedIndexRow& row);
  void Finish();

 private:
  void FlushWhenFull();

  IndexTextSink sink_;
  bool matings_;
  bool notedColumn_;
  LineEnds ends_;
  std::string out_;
  std::string field_;  // the crosses of one row before they are quoted
  std::string line_;   // a row's line before its line ends are the table's
  size_t rowCount_ = 0;
};

// The crosses table beside a matings' index.csv: a line per mating and cross, in index order.
class IndexCrossesCsvWriter {
 public:
  IndexCrossesCsvWriter(IndexTextSink sink, const MatingIndexText& matings);
  void AddRow(const IndexRowText& row);
  void Finish();

 private:
  IndexTextSink sink_;
  std::string out_;
  std::string field_;
  size_t rowCount_ = 0;
};

// A mating's rank, from its row; a failed one and a path rank as failed.
MatingRank MatingRankOf(const IndexHorse& horse);
