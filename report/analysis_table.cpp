// The analysis table (分析表) below the cross list: twelve rows, three of them filled.
#include <algorithm>
#include <array>

#include "platform/codepage.h"
#include "report/notebook_marks.h"
#include "report/page_rules.h"

namespace {

constexpr size_t kMaxKinds = 128;

void AppendFilledRow(std::string& out, const std::string& heading, const std::string& value) {
  out += "<TR><TH>";
  out += heading;
  out += SJIS("</TH><TD WIDTH=50>　</TD><TD>");
  out += value;
  out += "</TD></TR>\n";
}

void AppendBlankRow(std::string& out, const std::string& heading) {
  out += "<TR><TH>";
  out += heading;
  out += SJIS("</TH><TD WIDTH=50>　</TD><TD>　</TD></TR>\n");
}

// An aid stands where the reader writes; the grade cell stays the reader's.
void AppendAidRow(std::string& out, const std::string& heading, const std::string& aid) {
  if (aid.empty()) {
    AppendBlankRow(out, heading);
  } else {
    AppendFilledRow(out, heading, aid);
  }
}

// "無し" stands for none; the weakness (弱点) count comes first.
std::string WeakAndDefect(int weak, int defect) {
  std::string none = SJIS("無し");
  return (weak > 0 ? std::to_string(weak) : none) + SJIS("・") +
         (defect > 0 ? std::to_string(defect) : none);
}

}  // namespace

// Per quarter the weights 7 - g of the MarkCross slots of generations 2 to 6.
std::string InfluenceBalance(const CorvaneAnalyze& a) {
  std::string out;
  for (int q = 0; q < 4; ++q) {
    int sum = 0;
    for (int g = 2; g <= 6; ++g) {
      int first = FirstAncestorIndex({2, q}, g);
      for (int k = first; k < first + AncestorCount({2, q}, g); ++k) {
        if (a.Slots.Mark(g, k) == MarkCross) sum += 7 - g;
      }
    }
    if (q > 0) out += "-";
    out += std::to_string(sum);
  }
  return out;
}

// The static page counts the crosses at the head of the list, the script page every entry.
size_t KindCount(const CorvaneAnalyze& a, PageKind page) {
  size_t listed = ListedCrossCount(a);
  size_t n = 0;
  while (n < listed && (page == PageKind::Script || (a.CrossList[n].Flags & kFlagCross) != 0)) {
    ++n;
  }
  return std::min(n, kMaxKinds);
}

void AppendAnalysisTable(std::string& out, const CorvaneAnalyze& a, int weak, int defect,
                         PageKind page, const AncestorNotebook* notebook) {
  out += SJIS("<BR><HR>\n<H3>分析表</H3>\n<TABLE BORDER=1>");
  out += SJIS("<TR><TH>主導勢力</TH><TD WIDTH=50>　</TD><TD WIDTH=300>　</TD></TR>\n");
  AppendBlankRow(out, SJIS("位置・配置"));
  AppendBlankRow(out, SJIS("結合度"));
  AppendFilledRow(out,
                  SJIS("<font color=\"#0000FF\">弱点</font>・<font color=\"#FF0000\">欠点</font>"),
                  WeakAndDefect(weak, defect));
  AppendFilledRow(out, SJIS("影響度バランス"), InfluenceBalance(a));
  AppendFilledRow(out, SJIS("種類・数"), std::to_string(KindCount(a, page)));
  const std::array<std::string, kNotebookRows> aids =
      notebook != nullptr ? NotebookAids(a, *notebook) : std::array<std::string, kNotebookRows>{};
  // In the order of NotebookRow.
  const std::array<const std::string*, kNotebookRows> headings = {
      &SJIS("質・傾向"), &SJIS("スピード／スタミナ"), &SJIS("日本向き適性"), &SJIS("成長力"),
      &SJIS("距離適性")};
  for (size_t row = 0; row < kNotebookRows; ++row) AppendAidRow(out, *headings[row], aids[row]);
  AppendBlankRow(out, SJIS("血統評価"));
  out += SJIS("</TABLE>\n空欄は各自で埋めてください<BR>\n<HR>\n");
}
