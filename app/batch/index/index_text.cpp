/*
 * Converts Shift-JIS horse names to UTF-8 for the index pages, tallies which horses occur in the
 * crosses of which rows, and renders one row's page cells, table fields and link. IndexNameTexts
 * keeps each spelling it meets and gives it a number; spellings that normalise alike share one
 * text. Rows point into those texts instead of copying them, so the IndexNameTexts must outlive
 * the rows and the crosses read from them. CrossHorseTally translates each IndexNameTexts' numbers
 * into its own, so rows named by different ones can be counted together.
 */
#include "app/batch/index/index_text.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/codepage.h"
#include "platform/name_hash.h"
#include "platform/text_file_writer.h"
#include "report/page_rules.h"

// Every byte of these is ASCII, so no byte of a multi-byte UTF-8 character is taken for one.
void AppendEscapedUtf8Html(std::string& out, std::string_view utf8) {
  for (char c : utf8) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out.push_back(c);
    }
  }
}

// Works byte by byte, so a multi-byte character becomes several escapes. A slash is escaped too,
// which keeps a name within one path segment.
void AppendPercentEncoded(std::string& out, std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char c : name) {
    // Where char is signed, a byte from 0x80 up would be negative and its shifted value would
    // index before kHex.
    auto b = static_cast<unsigned char>(c);
    bool plain = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                 b == '-' || b == '.' || b == '_' || b == '~';
    if (plain) {
      out.push_back(c);
    } else {
      // The high half comes first: byte 0xE3 gives 0xE and 0x3, written as %E3.
      out += {'%', kHex[b >> 4], kHex[b & 0xF]};
    }
  }
}

size_t NameTextHash::operator()(std::string_view text) const { return HashOfName(text); }

// Escaped before it is converted, as the reports escape it: a byte that is not Shift-JIS must
// not change what is taken for markup.
void IndexNameTexts::Convert(std::string_view normalised, IndexNameText& text) {
  escaped_.clear();
  AppendEscapedHtml(escaped_, normalised);
  text.Page.clear();
  utf8_.Append(text.Page, escaped_);
  text.Plain.clear();
  utf8_.Append(text.Plain, normalised);
}

// Fills a text that the caller owns and that enters neither map. Its Number is not set here, so
// only texts from Of can be tallied by number.
void IndexNameTexts::Read(std::string_view sjis, IndexNameText& text) {
  if (sjis.empty()) {
    text.Page.clear();
    text.Plain.clear();
    text.Normalised.clear();
    return;
  }
  text.Normalised = CorvaneAnalyze::NormalizeHorseName(sjis);
  // Convert reads a view of text.Normalised while it fills the same text, so it may write only
  // Page and Plain.
  Convert(text.Normalised, text);
}

// The exact spelling is looked up first, so a name is normalised and converted only when that
// spelling is new.
IndexName& IndexNameTexts::Of(std::string_view sjis) {
  if (IndexName* found = Find(sjis)) return *found;
  std::string name = CorvaneAnalyze::NormalizeHorseName(sjis);
  auto [text, added] = normalised_.try_emplace(name);
  if (added) {
    Convert(name, text->second);
    text->second.Normalised = name;
    // The size already counts the new entry: the first text gets 0, the second 1. The tally uses
    // these numbers as vector positions, so they must stay dense.
    text->second.Number = static_cast<uint32_t>(normalised_.size() - 1);
  }
  const auto number = static_cast<uint32_t>(spellings_.size());
  // Spelling starts empty because it has to view the key the map owns, which exists only after
  // insertion; a view of the caller's bytes could outlive them.
  auto spelling =
      spellings_.try_emplace(std::string(sjis), IndexName{&text->second, {}, number}).first;
  spelling->second.Spelling = spelling->first;  // a map's keys stay where they are
  return spelling->second;
}

// A small table in front of the map, one place per masked number; the mask needs kMetUnderPlaces
// to be a power of two. Numbers that share a place overwrite each other, which costs only another
// look-up. The spelling is compared as well, since an equal number alone does not prove an equal
// name.
IndexName& IndexNameTexts::Of(std::string_view sjis, uint32_t poolNumber) {
  MetUnder& met = byPoolNumber_[poolNumber & (kMetUnderPlaces - 1)];
  if (met.Name != nullptr && met.PoolNumber == poolNumber && met.Name->Spelling == sjis) {
    return *met.Name;
  }
  IndexName& name = Of(sjis);
  met = {poolNumber, &name};
  return name;
}

const NotebookEntry* IndexNameTexts::NotedAs(const IndexName& name,
                                             const AncestorNotebook& notebook) {
  // Remembered entries belong to one notebook, told apart by its address; passing another one
  // forgets them all.
  if (notebook_ != &notebook) {
    notebook_ = &notebook;
    noted_.clear();
  }
  // Spelling numbers are below spellings_.size(), so growing to that size makes room for every
  // name met so far, not just this one.
  if (noted_.size() <= name.Number) noted_.resize(spellings_.size());
  Noted& noted = noted_[name.Number];
  // LookedUp is kept apart from Entry so that a name the notebook lacks, with a null entry, is not
  // searched for again.
  if (!noted.LookedUp) noted = {true, notebook.Find(name.Spelling)};
  return noted.Entry;
}

IndexName* IndexNameTexts::Find(std::string_view sjis) {
  auto found = spellings_.find(sjis);
  return found == spellings_.end() ? nullptr : &found->second;
}

// Name numbers mean something only within the IndexNameTexts that gave them, so each one gets its
// own translation tables.
CrossHorseTally::Numbering& CrossHorseTally::NumberingOf(const IndexNameTexts* texts) {
  for (Numbering& numbering : numberings_) {
    if (numbering.Texts == texts) return numbering;
  }
  return numberings_.emplace_back(Numbering{texts, {}, {}});
}

// Heads are matched by spelling, so the same head met through two IndexNameTexts reaches one
// horse. The number given is the horse's position in horses_, so both must grow together.
uint32_t CrossHorseTally::HeadNumber(Numbering& numbering, const IndexName& head) {
  if (numbering.Heads.size() <= head.Number) numbering.Heads.resize(head.Number + 1, kNotMet);
  auto found = byHead_.find(head.Spelling);
  if (found == byHead_.end()) {
    found =
        byHead_.emplace(std::string(head.Spelling), static_cast<uint32_t>(horses_.size())).first;
    horses_.emplace_back();
  }
  numbering.Heads[head.Number] = found->second;
  return found->second;
}

// Unlike heads, names are matched in normalised form: two spellings of one name get one number,
// which is the position of its text in pages_.
uint32_t CrossHorseTally::NameNumber(Numbering& numbering, const IndexNameText& name) {
  if (numbering.Names.size() <= name.Number) numbering.Names.resize(name.Number + 1, kNotMet);
  auto found = byName_.find(name.Normalised);
  if (found == byName_.end()) {
    found = byName_.emplace(name.Normalised, static_cast<uint32_t>(pages_.size())).first;
    pages_.push_back(name.Page);
  }
  numbering.Names[name.Number] = found->second;
  return found->second;
}

// A name met before costs a look-up in a vector; only the first of each texts' numbers is
// found by its text. The names of one horse are few: a search of them costs less than a table.
void CrossHorseTally::Add(const IndexRowCrosses& crosses, size_t rowIndex) {
  if (crosses.Crosses.empty()) return;
  Numbering& numbering = NumberingOf(crosses.NamedBy);
  const IndexNameText* const* names = crosses.Names.data();
  for (const IndexRowCrosses::Cross& cross : crosses.Crosses) {
    const uint32_t headAt = cross.Head->Number;
    uint32_t head = headAt < numbering.Heads.size() ? numbering.Heads[headAt] : kNotMet;
    if (head == kNotMet) head = HeadNumber(numbering, *cross.Head);
    // Taken only after HeadNumber, which may grow horses_ and move its elements; NameNumber below
    // leaves horses_ alone.
    CrossHorse& tallied = horses_[head];
    for (const IndexNameText* const* name = names + cross.FirstName;
         name != names + cross.FirstName + cross.NameCount; ++name) {
      const uint32_t nameAt = (*name)->Number;
      uint32_t number = nameAt < numbering.Names.size() ? numbering.Names[nameAt] : kNotMet;
      if (number == kNotMet) number = NameNumber(numbering, **name);
      if (std::ranges::find(tallied.Names, number) == tallied.Names.end()) {
        tallied.Names.push_back(number);
      }
    }
    // A horse whose pedigree holds two crosses of one horse (two bands) counts once.
    if (tallied.Rows.empty() || tallied.Rows.back() != rowIndex) tallied.Rows.push_back(rowIndex);
  }
}

// Hands over the horses and empties the tally for another run. pages_ stays, because the Names of
// the returned horses are positions in it; later names are appended behind them.
std::vector<CrossHorse> CrossHorseTally::Ranked() {
  std::vector<CrossHorse> horses = std::move(horses_);
  horses_.clear();
  byHead_.clear();
  byName_.clear();
  // The translations hold positions in horses_, so keeping them would send a later Add to horses
  // that are gone.
  numberings_.clear();
  // The stable sort leaves horses with equally many rows in the order they were first met: row
  // counts 2, 3, 2 become 3, then the two 2s as they stood.
  std::ranges::stable_sort(horses, [](const CrossHorse& a, const CrossHorse& b) {
    return a.Rows.size() > b.Rows.size();
  });
  return horses;
}

// A failed row yields no crosses, so Add passes over it. Name positions are counted afresh in the
// new list, and only pointers to the texts are copied.
void ReadRowCrosses(const IndexRowText& row, IndexRowCrosses& crosses) {
  crosses.NamedBy = row.NamedBy;
  crosses.Names.clear();
  crosses.Crosses.clear();
  if (row.Failed()) return;
  for (const IndexRowText::Cross& cross : row.Crosses) {
    crosses.Crosses.push_back({cross.Head, static_cast<uint32_t>(crosses.Names.size()),
                               static_cast<uint32_t>(cross.NameCount)});
    const auto names = row.NamesOf(cross);
    crosses.Names.insert(crosses.Names.end(), names.begin(), names.end());
  }
}

namespace {

// `text` with CR LF line ends, by way of `scratch`, whose buffer it takes in exchange.
void ToCrLf(std::string& text, std::string& scratch) {
  if (text.find('\n') == std::string::npos) return;
  scratch.clear();
  AppendWithCrLf(scratch, text);
  text.swap(scratch);
}

}  // namespace

// The link comes first because the page cells take it in; it may be cleared only after they are
// written. `field` is mere working room, first for the table fields and then for the line ends,
// and its content afterwards means nothing.
void RenderIndexRow(const IndexRowText& row, bool notedColumn, std::string& field,
                    RenderedIndexRow& out, LineEnds ends) {
  out.Failed = row.Failed();
  out.ReportFile = row.ReportFile;
  out.Link.clear();
  AppendRowLink(out.Link, row);
  out.Page.clear();
  AppendRowCells(out.Page, row, out.Link, false, notedColumn);
  out.Table.clear();
  AppendTableFields(out.Table, field, row, false, notedColumn);
  // The cross horse table never shows a failed row.
  if (out.Failed) out.Link.clear();
  if (ends == LineEnds::CrLf) {
    ToCrLf(out.Page, field);
    ToCrLf(out.Table, field);
    ToCrLf(out.Link, field);
  }
  ReadRowCrosses(row, out.Crosses);
}
