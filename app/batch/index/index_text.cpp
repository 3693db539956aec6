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

size_t IndexNameTexts::Hash::operator()(std::string_view text) const { return HashOfName(text); }

// Escaped before it is converted, as the reports escape it: a byte that is not Shift-JIS must
// not change what is taken for markup.
IndexName& IndexNameTexts::Of(std::string_view sjis) {
  if (IndexName* found = Find(sjis)) return *found;
  std::string name = CorvaneAnalyze::NormalizeHorseName(sjis);
  auto [text, added] = normalised_.try_emplace(name);
  if (added) text->second = {SjisToUtf8(EscapeHtml(name)), SjisToUtf8(name)};
  auto spelling = spellings_.try_emplace(std::string(sjis), IndexName{&text->second, {}}).first;
  spelling->second.Spelling = spelling->first;  // a map's keys stay where they are
  return spelling->second;
}

IndexName* IndexNameTexts::Find(std::string_view sjis) {
  auto found = spellings_.find(sjis);
  return found == spellings_.end() ? nullptr : &found->second;
}

void CrossHorseTally::Add(const IndexRowText& row, size_t rowIndex) {
  if (row.Failed()) return;
  for (const IndexRowText::Cross& cross : row.Crosses) {
    auto [it, added] = byHead_.try_emplace(cross.Head, horses_.size());
    if (added) horses_.emplace_back();
    CrossHorse& horse = horses_[it->second];
    for (const IndexNameText* name : row.NamesOf(cross)) {
      if (std::ranges::find(horse.HorseNames, name) == horse.HorseNames.end()) {
        horse.HorseNames.push_back(name);
      }
    }
    // A horse whose pedigree holds two crosses of one horse (two bands) counts once.
    if (horse.Rows.empty() || horse.Rows.back() != rowIndex) horse.Rows.push_back(rowIndex);
  }
}

std::vector<CrossHorse> CrossHorseTally::Ranked() {
  std::vector<CrossHorse> horses = std::move(horses_);
  horses_.clear();
  byHead_.clear();
  std::ranges::stable_sort(horses, [](const CrossHorse& a, const CrossHorse& b) {
    return a.Rows.size() > b.Rows.size();
  });
  return horses;
}
