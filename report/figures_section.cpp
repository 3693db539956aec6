// The section 血統の指標 below the analysis table: the figures of the pedigree
// (analysis/pedigree_figures.h) in one compact table, the same in every form of the page.
#include <array>
#include <utility>

#include "analysis/pedigree_figures.h"
#include "platform/codepage.h"
#include "report/notebook_marks.h"
#include "report/page_rules.h"

namespace {

// The coefficient of the horse stands out: large and bold, by attributes on the plain page,
// by a style on the page with a style sheet.
void AppendLargeInbreeding(std::string& out, double coefficient, bool styled) {
  out += styled ? "<SPAN STYLE=\"font-size:160%;font-weight:bold\">" : "<FONT SIZE=+2><B>";
  AppendInbreedingPercent(out, coefficient);
  out += " %";
  // The closing tags must follow the same choice of styled as the opening ones, B being closed
  // before the FONT around it.
  out += styled ? "</SPAN>" : "</B></FONT>";
}

// A parent that is not known gets a dash and its coefficient is not read, so that it cannot be
// taken for a known parent with 0 %.
void AppendParentInbreeding(std::string& out, const char* parent, bool known, double coefficient) {
  out += parent;
  out += ' ';
  if (known) {
    AppendInbreedingPercent(out, coefficient);
    out += " %";
  } else {
    out += SJIS("－");
  }
}

// The row and its data cell are left open: whoever calls this has to end them with </TD></TR>. The
// heading goes in unescaped, so it must already be fit for HTML.
void AppendRowStart(std::string& out, const std::string& heading) {
  out += "<TR><TH ALIGN=LEFT NOWRAP>";
  out += heading;
  out += "</TH><TD>";
}

void AppendInbreedingRow(std::string& out, const PedigreeFigures& f, bool styled) {
  AppendRowStart(out, SJIS("近交係数"));
  AppendLargeInbreeding(out, f.Inbreeding, styled);
  out += SJIS("　（");
  AppendParentInbreeding(out, SJIS("父").c_str(), f.HasSire, f.SireInbreeding);
  out += SJIS("・");
  AppendParentInbreeding(out, SJIS("母").c_str(), f.HasDam, f.DamInbreeding);
  out += SJIS("）</TD></TR>\n");
}

// Generations 1 to 9 side by side, then the two spans, as a small table of its own.
void AppendCompletenessRow(std::string& out, const PedigreeFigures& f) {
  AppendRowStart(out, SJIS("血統の充実度 (%)"));
  out += "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=2><TR>";
  // The horse itself, generation 0, has no column. This loop and the one for the percentages must
  // cover the same generations, or the headings no longer stand above their figures.
  for (int g = 1; g < kGenerations; ++g) {
    out += "<TD ALIGN=RIGHT>";
    out += static_cast<char>('0' + g);  // generations are single digits
    out += SJIS("代</TD>");
  }
  out += SJIS("<TD ALIGN=RIGHT>1-5代</TD><TD ALIGN=RIGHT>1-9代</TD></TR>\n<TR>");
  for (int g = 1; g < kGenerations; ++g) {
    out += "<TD ALIGN=RIGHT>";
    AppendCompletenessPercent(out, f.Known[g], PositionsIn(g));
    out += "</TD>";
  }
  // Each count is paired with the last generation of its span, which gives the number of positions
  // it is measured against: 2+4+8+16+32 = 62 for generations 1 to 5. A count paired with the wrong
  // generation would still give a plausible percentage.
  for (auto [known, last] : {std::pair{f.Known1To5, 5}, std::pair{f.Known1To9, 9}}) {
    out += "<TD ALIGN=RIGHT><B>";
    AppendCompletenessPercent(out, known, PositionsOfGenerations(1, last));
    out += "</B></TD>";
  }
  out += "</TR></TABLE></TD></TR>\n";
}

// Named positions are set against the different horses in them. Eleven named positions with one
// horse standing twice give "11 中 10 頭"; the gap between the numbers is the repetition.
void AppendDistinctRow(std::string& out, const PedigreeFigures& f) {
  AppendRowStart(out, SJIS("祖先の重複"));
  out += SJIS("1-5代 ");
  AppendNumber(out, f.NamedPositions1To5);
  out += SJIS(" 中 ");
  AppendNumber(out, f.DistinctAncestors1To5);
  out += SJIS(" 頭</TD></TR>\n");
}

void AppendHorseOrNoName(std::string& out, const PooledName& name) {
  if (name.empty()) {
    out += SJIS("名前なし");
  } else {
    AppendHtmlName(out, name);
  }
}

// "欠点 n (うち不明 m)", then the fifth-generation horses of the unknown blocks.
void AppendUnknownRow(std::string& out, const CorvaneAnalyze& a, const PedigreeFigures& f,
                      int defect) {
  AppendRowStart(out, SJIS("不明"));
  out += SJIS("欠点 ");
  AppendNumber(out, defect);
  out += SJIS(" (うち不明 ");
  // The defect count is handed in by the caller, while the number of unknown blocks comes from the
  // figures. When there are no blocks the row ends after "0)".
  AppendNumber(out, static_cast<int64_t>(f.UnknownBlocks.size()));
  out += ")";
  for (size_t i = 0; i < f.UnknownBlocks.size(); ++i) {
    out += i == 0 ? SJIS("：") : SJIS("、");
    // An unknown block is given as a position in generation 5 and shown by the horse standing
    // there. That horse may itself have no name, hence the fallback. Position 16 of generation 9,
    // for example, descends from block 16 / 2^4 = 1.
    AppendHorseOrNoName(out, a.Slots[5][static_cast<size_t>(f.UnknownBlocks[i])].Name);
  }
  out += "</TD></TR>\n";
}

// This ends the cell and the row as well, so a caller returns at once and must not write the row's
// end again.
void AppendNoneCell(std::string& out) { out += SJIS("無し</TD></TR>\n"); }

void AppendParentOrQuestion(std::string& out, const PooledName& parent) {
  if (parent.empty()) {
    out += SJIS("？");
  } else {
    AppendHtmlName(out, parent);
  }
}

// Each name with the sire and dam each of its positions gives: "X：父 A・母 B／父 C・母 ？".
void AppendHomonymRow(std::string& out, const PedigreeFigures& f) {
  AppendRowStart(out, SJIS("同名異馬の疑い"));
  // The row start is already written here, so a pedigree without suspects still shows the row,
  // with 無し in it.
  if (f.Homonyms.empty()) return AppendNoneCell(out);
  for (size_t i = 0; i < f.Homonyms.size(); ++i) {
    if (i > 0) out += "<BR>";
    AppendHtmlName(out, f.Homonyms[i].Name);
    for (size_t p = 0; p < f.Homonyms[i].Parents.size(); ++p) {
      const HomonymParents& parents = f.Homonyms[i].Parents[p];
      out += p == 0 ? SJIS("：父 ") : SJIS("／父 ");
      AppendParentOrQuestion(out, parents.Sire);
      out += SJIS("・母 ");
      AppendParentOrQuestion(out, parents.Dam);
    }
  }
  out += "</TD></TR>\n";
}

}  // namespace

// The positions are counted per generation, first for the sire's side and then for the dam's, so
// their order in the list does not matter. Sire's side positions in generations 4 and 2 and one on
// the dam's side in generation 3 give "2・4×3".
void AppendGenerations(std::string& out, const std::vector<SlotPos>& positions) {
  for (bool sireSide : {true, false}) {
    std::array<int, kGenerations> counts{};
    for (SlotPos p : positions) {
      if (OnSireSide(p) == sireSide) ++counts[static_cast<size_t>(p.Generation)];
    }
    bool first = true;
    for (int g = 0; g < kGenerations; ++g) {
      // A generation is repeated once for each position in it: two positions in generation 4 on
      // one side give "4・4".
      for (int n = 0; n < counts[static_cast<size_t>(g)]; ++n) {
        if (!first) out += SJIS("・");
        first = false;
        out += static_cast<char>('0' + g);
      }
    }
    // The sign is written even when a side has no position, so a horse found only on the sire's
    // side in generation 5 reads "5×".
    if (sireSide) out += SJIS("×");
  }
}

namespace {

// "name 1×3 (62.500 %)", with 同名異馬 after a homonym's.
void AppendCross(std::string& out, const CorvaneAnalyze& a, const CrossMembers& members,
                 const FigureCross& cross) {
  // The entry is used as an index without a check, so it must not be negative.
  const CrossEntry& e = a.CrossList[static_cast<size_t>(cross.Entry)];
  int member = members.First(static_cast<size_t>(cross.Entry));
  // An entry without members is shown by its own name; otherwise the names of its members, joined
  // by commas, take that place.
  if (member == CrossMembers::kNone) AppendHtmlName(out, e.Name);
  for (bool first = true; member != CrossMembers::kNone; member = members.Next(member)) {
    if (!first) out += ",";
    first = false;
    AppendHtmlName(out, a.EqualEntries[static_cast<size_t>(member)].Member);
  }
  out += ' ';
  AppendGenerations(out, e.Positions);
  out += " (";
  // For positions in generations 1 and 3 the quantity is 1/2 + 1/8, that is 62.5 %.
  AppendBloodQuantity(out, e);
  out += ")";
  if (cross.Homonym) out += SJIS(" <FONT COLOR=\"#FF0000\">同名異馬</FONT>");
}

void AppendCloseRow(std::string& out, const CorvaneAnalyze& a, const CrossMembers& members,
                    const PedigreeFigures& f) {
  AppendRowStart(out, SJIS("近親 (25 %超)"));
  if (f.CloseCrosses.empty()) return AppendNoneCell(out);
  for (size_t i = 0; i < f.CloseCrosses.size(); ++i) {
    if (i > 0) out += "<BR>";
    AppendCross(out, a, members, f.CloseCrosses[i]);
  }
  out += "</TD></TR>\n";
}

void AppendStrongestRow(std::string& out, const CorvaneAnalyze& a, const CrossMembers& members,
                        const PedigreeFigures& f) {
  AppendRowStart(out, SJIS("最も濃いクロス"));
  // A negative entry means that there is no strongest cross. It has to be caught before
  // AppendCross, where the cast to size_t would turn it into a huge index.
  if (f.StrongestCross.Entry < 0) return AppendNoneCell(out);
  AppendCross(out, a, members, f.StrongestCross);
  out += "</TD></TR>\n";
}

}  // namespace

void AppendFiguresSection(std::string& out, const CorvaneAnalyze& a, const PedigreeFigures& f,
                          int defect, bool styled, const AncestorNotebook* notebook) {
  // For callers that have no CrossMembers at hand. The temporary lives until the call returns.
  AppendFiguresSection(out, a, f, CrossMembers(a), defect, styled, notebook);
}

// Each helper writes one complete row, so the order of the calls is the order on the page. Lines
// end with a bare LF here; the static page converts the piece to CR LF when appending it. Only the
// first row depends on styled.
void AppendFiguresSection(std::string& out, const CorvaneAnalyze& a, const PedigreeFigures& f,
                          const CrossMembers& members, int defect, bool styled,
                          const AncestorNotebook* notebook) {
  out += SJIS("<H3>血統の指標</H3>\n<TABLE BORDER=1 CELLSPACING=0 CELLPADDING=3>\n");
  AppendInbreedingRow(out, f, styled);
  AppendCompletenessRow(out, f);
  AppendDistinctRow(out, f);
  AppendUnknownRow(out, a, f, defect);
  AppendHomonymRow(out, f);
  AppendCloseRow(out, a, members, f);
  AppendStrongestRow(out, a, members, f);
  // Without a notebook the row is left out altogether, whereas a notebook that matches no ancestor
  // gives a row with 無し.
  if (notebook != nullptr) AppendNotedAncestorsRow(out, a, *notebook);
  out += "</TABLE>\n<HR>\n";
}
