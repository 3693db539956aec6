#include "app/batch/index/index_text.h"

#include <algorithm>

#include "platform/codepage.h"
#include "report/report_parts.h"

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

// Escaped before it is converted, as the reports escape it: a byte that is not Shift-JIS must
// not change what is taken for markup.
const IndexNameText& IndexNameTexts::Of(const std::string& sjis) {
  auto [it, added] = texts_.try_emplace(sjis);
  if (added) it->second = {SjisToUtf8(EscapeHtml(sjis)), SjisToUtf8(sjis)};
  return it->second;
}

void IndexNameTexts::OfRow(const IndexRow& row, IndexRowNames& names) {
  names.clear();
  for (const IndexCross& cross : row.Crosses) {
    for (const std::string& name : cross.HorseNames) names.push_back(&Of(name));
  }
}

// Names are compared by their entry: equal names share one.
void CrossHorseTally::Add(const IndexRow& row, const IndexRowNames& names, size_t rowIndex) {
  if (!row.Failure.empty()) return;
  auto name = names.begin();
  for (const IndexCross& cross : row.Crosses) {
    auto [it, added] = byHead_.try_emplace(cross.Head, horses_.size());
    if (added) horses_.push_back({cross.Head, {}, {}});
    CrossHorse& horse = horses_[it->second];
    for (size_t i = 0; i < cross.HorseNames.size(); ++i, ++name) {
      if (std::ranges::find(horse.HorseNames, *name) == horse.HorseNames.end()) {
        horse.HorseNames.push_back(*name);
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
