#include "app/batch/index/index_text.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/codepage.h"
#include "platform/name_hash.h"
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

void AppendPercentEncoded(std::string& out, std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char c : name) {
    auto b = static_cast<unsigned char>(c);
    bool plain = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                 b == '-' || b == '.' || b == '_' || b == '~';
    if (plain) {
      out.push_back(c);
    } else {
      out += {'%', kHex[b >> 4], kHex[b & 0xF]};
    }
  }
}

size_t NameTextHash::operator()(std::string_view text) const { return HashOfName(text); }

// Escaped before it is converted, as the reports escape it: a byte that is not Shift-JIS must
// not change what is taken for markup.
void ReadNameText(std::string_view sjis, IndexNameText& text) {
  if (sjis.empty()) {
    text.Page.clear();
    text.Plain.clear();
    text.Normalised.clear();
    return;
  }
  text.Normalised = CorvaneAnalyze::NormalizeHorseName(sjis);
  text.Page = SjisToUtf8(EscapeHtml(text.Normalised));
  text.Plain = SjisToUtf8(text.Normalised);
}

IndexName& IndexNameTexts::Of(std::string_view sjis) {
  if (IndexName* found = Find(sjis)) return *found;
  std::string name = CorvaneAnalyze::NormalizeHorseName(sjis);
  auto [text, added] = normalised_.try_emplace(name);
  if (added) text->second = {SjisToUtf8(EscapeHtml(name)), SjisToUtf8(name), name};
  auto spelling = spellings_.try_emplace(std::string(sjis), IndexName{&text->second, {}}).first;
  spelling->second.Spelling = spelling->first;  // a map's keys stay where they are
  return spelling->second;
}

IndexName* IndexNameTexts::Find(std::string_view sjis) {
  auto found = spellings_.find(sjis);
  return found == spellings_.end() ? nullptr : &found->second;
}

// The names of one horse are few: a search of them costs less than a table.
void CrossHorseTally::Add(const IndexRowCrosses& crosses, size_t rowIndex) {
  for (const IndexRowCrosses::Cross& cross : crosses.Crosses) {
    const HashedName head = crosses.HeadOf(cross);
    auto found = byHead_.find(head);
    if (found == byHead_.end()) {
      found = byHead_.emplace(std::string(head.Text), horses_.size()).first;
      horses_.emplace_back();
    }
    Tallied& tallied = horses_[found->second];
    for (uint32_t i = 0; i < cross.NameCount; ++i) {
      std::string_view name = crosses.NormalisedOf(crosses.Names[cross.FirstName + i]);
      if (std::ranges::find(tallied.Normalised, name) == tallied.Normalised.end()) {
        tallied.Normalised.emplace_back(name);
      }
    }
    // A horse whose pedigree holds two crosses of one horse (two bands) counts once.
    if (tallied.Rows.empty() || tallied.Rows.back() != rowIndex) tallied.Rows.push_back(rowIndex);
  }
}

// The page texts as the index's name texts make them, now for each cross horse once.
std::vector<CrossHorse> CrossHorseTally::Ranked() {
  std::vector<CrossHorse> horses;
  horses.reserve(horses_.size());
  for (Tallied& tallied : horses_) {
    CrossHorse& horse = horses.emplace_back();
    for (const std::string& name : tallied.Normalised) {
      horse.HorseNames.push_back(SjisToUtf8(EscapeHtml(name)));
    }
    horse.Rows = std::move(tallied.Rows);
  }
  horses_.clear();
  byHead_.clear();
  std::ranges::stable_sort(horses, [](const CrossHorse& a, const CrossHorse& b) {
    return a.Rows.size() > b.Rows.size();
  });
  return horses;
}

void ReadRowCrosses(const IndexRowText& row, IndexRowCrosses& crosses) {
  crosses.Texts.clear();
  crosses.Names.clear();
  crosses.Crosses.clear();
  if (row.Failed()) return;
  for (const IndexRowText::Cross& cross : row.Crosses) {
    IndexRowCrosses::Cross& counted = crosses.Crosses.emplace_back();
    const std::string_view head = cross.Head->Spelling;
    counted.HeadStart = static_cast<uint32_t>(crosses.Texts.size());
    counted.HeadSize = static_cast<uint32_t>(head.size());
    counted.HeadHash = HashOfName(head);
    crosses.Texts += head;
    counted.FirstName = static_cast<uint32_t>(crosses.Names.size());
    counted.NameCount = static_cast<uint32_t>(cross.NameCount);
    for (const IndexNameText* name : row.NamesOf(cross)) {
      if (name->Normalised == head) {
        crosses.Names.push_back({counted.HeadStart, counted.HeadSize});
        continue;
      }
      crosses.Names.push_back({static_cast<uint32_t>(crosses.Texts.size()),
                               static_cast<uint32_t>(name->Normalised.size())});
      crosses.Texts += name->Normalised;
    }
  }
}

void RenderIndexRow(const IndexRowText& row, bool notedColumn, std::string& field,
                    RenderedIndexRow& out) {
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
  ReadRowCrosses(row, out.Crosses);
}
