// The cross list (クロス馬一覧) of the static page.
#include <algorithm>

#include "platform/codepage.h"
#include "report/report_parts.h"
#include "report/static_report.h"

namespace {

constexpr int32_t kRepeatOnly = kFlagShifted;  // a repeated horse that forms no cross

bool HasShiftColumn(const CorvaneAnalyze& a) {
  size_t listed = ListedCrossCount(a);
  return std::any_of(a.CrossList.begin(), a.CrossList.begin() + static_cast<ptrdiff_t>(listed),
                     [](const CrossEntry& e) { return (e.Flags & kFlagShifted) != 0; });
}

// Two names to a line.
std::string HorseNamesText(const CorvaneAnalyze& a, const CrossEntry& e) {
  std::vector<std::string> names = CrossHorseNames(a, e);
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += i % 2 == 1 ? "," : ",<BR>";
    out += EscapeHtml(names[i]);
  }
  return out;
}

// Ten generations to a line.
std::string QuarterText(const std::vector<int>& generations) {
  std::string out;
  for (size_t i = 0; i < generations.size(); ++i) {
    if (i > 0) out += i % 10 == 0 ? "*<BR>" : "*";
    out += std::to_string(generations[i]);
  }
  return out;
}

// The generations of the further occurrences, sire side "X" dam side: "3X7".
std::string ShiftText(const CrossEntry& e) {
  if (e.OtherPositions.empty()) return {};
  std::string sire;
  std::string dam;
  for (SlotPos p : e.OtherPositions) {
    std::string& side = OnSireSide(p) ? sire : dam;
    if (!side.empty()) side += "*";
    side += std::to_string(p.Generation);
  }
  return sire + "X" + dam;
}

// A new line once a line holds 20 digits or more.
std::string InnerCrossText(const std::vector<int>& numbers) {
  std::string out;
  size_t digits = 0;
  for (size_t i = 0; i < numbers.size(); ++i) {
    std::string number = std::to_string(numbers[i]);
    if (i > 0) out += ", ";
    if (digits >= 20) {
      out += "<BR>";
      digits = 0;
    }
    out += number;
    digits += number.size();
  }
  return out;
}

std::string CrossRow(const CorvaneAnalyze& a, size_t i, bool shiftColumn) {
  const CrossEntry& e = a.CrossList[i];
  bool repeatOnly = e.Flags == kRepeatOnly;
  std::string out;
  if (repeatOnly) {
    if (i > 0 && (a.CrossList[i - 1].Flags & kFlagCross) != 0) out += "<TR></TR>";
    out += "<TR><TD bgcolor=\"DFDFDF\"></TD>";
  } else {
    out += "<TR><TD align=right>" + std::to_string(i + 1) + "</TD>";
  }
  out += "<TD>" + HorseNamesText(a, e) + "</TD><TD></TD>";
  for (const std::vector<int>& quarter : QuarterGenerations(e)) {
    out += "<TD>" + QuarterText(quarter) + "</TD>";
  }
  out += "<TD></TD>";
  if (shiftColumn && repeatOnly) {
    out += "<TD></TD><TD></TD>";
  } else {
    out += "<TD ALIGN=RIGHT>" + std::to_string(e.Positions.size()) + "</TD><TD ALIGN=RIGHT>" +
           BloodQuantity(e) + "</TD>";
  }
  out += "<TD></TD>";
  if (shiftColumn) out += "<TD>" + ShiftText(e) + "</TD><TD></TD>";
  out +=
      "<TD>" + InnerCrossText(InnerCrossNumbers(a, TopOccurrence(e, repeatOnly))) + "</TD></TR>\n";
  return out;
}

}  // namespace

std::string StaticCrossList(const CorvaneAnalyze& a) {
  bool shiftColumn = HasShiftColumn(a);
  std::string out = SJIS(
      "<BR><HR>\n<H2>クロス馬一覧</H2>\n<TABLE BORDER=1 CELLSPACING=1>\n"
      "<TR><TD></TD><TH>馬名</TH><TH></TH><TH>父父</TH><TH>父母</TH><TH>母父</TH><TH>母母</TH>"
      "<TH></TH><TH>個数</TH><TH>血量</TH><TH></TH>");
  if (shiftColumn) out += SJIS("<TH>世代<br>ずれ</TH><TH></TH>");
  out += SJIS("<TH>内在クロス馬番号</TH></TR><TR></TR>\n");
  size_t listed = ListedCrossCount(a);
  for (size_t i = 0; i < listed; ++i) out += CrossRow(a, i, shiftColumn);
  out += "</TABLE>";
  return out;
}
