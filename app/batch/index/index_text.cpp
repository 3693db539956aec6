#include "app/batch/index/index_text.h"

#include <algorithm>
#include <map>

#include "platform/codepage.h"
#include "report/report_parts.h"

std::string PageHorseName(std::string_view sjis) { return SjisToUtf8(EscapeHtml(sjis)); }

std::string PageHorseNames(const std::vector<std::string>& sjisNames) {
  std::string out;
  for (const std::string& name : sjisNames) {
    if (!out.empty()) out += ", ";
    out += PageHorseName(name);
  }
  return out;
}

// Every byte of these is ASCII, so no byte of a multi-byte UTF-8 character is taken for one.
std::string EscapeUtf8Html(std::string_view utf8) {
  std::string out;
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
  return out;
}

std::string PercentEncode(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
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
  return out;
}

std::vector<CrossHorse> CrossHorsesOfRun(const std::vector<IndexRow>& rows) {
  std::vector<CrossHorse> horses;
  std::map<std::string, size_t> byHead;
  for (size_t r = 0; r < rows.size(); ++r) {
    if (!rows[r].Failure.empty()) continue;
    for (const IndexCross& cross : rows[r].Crosses) {
      auto [it, added] = byHead.emplace(cross.Head, horses.size());
      if (added) horses.push_back({cross.Head, {}, {}});
      CrossHorse& horse = horses[it->second];
      for (const std::string& name : cross.HorseNames) {
        if (std::ranges::find(horse.HorseNames, name) == horse.HorseNames.end()) {
          horse.HorseNames.push_back(name);
        }
      }
      // A horse whose pedigree holds two crosses of one horse (two bands) counts once.
      if (horse.Rows.empty() || horse.Rows.back() != r) horse.Rows.push_back(r);
    }
  }
  std::ranges::stable_sort(horses, [](const CrossHorse& a, const CrossHorse& b) {
    return a.Rows.size() > b.Rows.size();
  });
  return horses;
}
