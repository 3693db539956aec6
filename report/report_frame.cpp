// The frame both report pages share: the head around the title, the footer credit and the
// closing comment.
#include "corvane_version.h"
#include "platform/codepage.h"
#include "report/page_rules.h"
#include "report_build_config.h"

// "%s" takes the title and "%%" stands for "%"; anything else is copied as it stands.
HeadAroundTitle SplitHeadTemplate(std::string_view headTemplate) {
  HeadAroundTitle head;
  std::string* out = &head.BeforeTitle;
  for (size_t i = 0; i < headTemplate.size(); ++i) {
    char next = i + 1 < headTemplate.size() ? headTemplate[i + 1] : '\0';
    if (headTemplate[i] == '%' && next == '%') {
      out->push_back('%');
      ++i;
    } else if (headTemplate[i] == '%' && next == 's' && !head.HasTitle) {
      head.HasTitle = true;
      out = &head.AfterTitle;
      ++i;
    } else {
      out->push_back(headTemplate[i]);
    }
  }
  return head;
}

// Composed once: the same text ends every page.
std::string_view FooterCredit() {
  static const std::string credit =
      SJIS("<font size=-1>このデータは、") + "<a href=\"" CORVANE_PEDIGREE_DB_URL "\">" +
      SJIS("お馬の親子Ｗ") + "</a>" + SJIS("で出力したものを、") +
      "<a href=\"" CORVANE_MAKER_URL "\">Corvane Ver" CORVANE_VERSION "</a>" +
      SJIS("で解析・出力したものです。</font>");
  return credit;
}

// The pedigree table has 128 rows: on the 200 mm of a landscape page a row is one line of
// 3.2 pt, and the cells that span rows take a larger type where their rows leave room for
// two lines (name and annotation). Borders are hairlines, as 128 pixels of border would take
// a tenth of the page.
std::string_view PrintStyle() {
  return "<STYLE TYPE=\"text/css\">\n"
         "@media print {\n"
         "\t@page { size: A4 landscape; margin: 5mm; }\n"
         "\tBODY { margin: 0; }\n"
         "\tH1 { font-size: 12pt; margin: 0 0 1mm 0; }\n"
         "\tH2 { font-size: 10pt; margin: 1mm 0; }\n"
         "\tHR { margin: 1mm 0; }\n"
         "\tTABLE { border-collapse: collapse; }\n"
         "\tTD, TH { border: 0.3pt solid #808080; word-break: keep-all; }\n"
         "\tTR { break-inside: avoid; page-break-inside: avoid; }\n"
         "\tTABLE:first-of-type { width: 100%; break-after: page; page-break-after: always; }\n"
         "\tTABLE:first-of-type TD, TABLE:first-of-type TH { padding: 0 0.5mm; font-size: 3.2pt;"
         " line-height: 1; }\n"
         "\tTABLE:first-of-type TH { font-size: 5pt; }\n"
         "\tTABLE:first-of-type FONT { font-size: inherit; }\n"
         "\tTABLE:first-of-type TD[ROWSPAN=\"4\"], TABLE:first-of-type TD[ROWSPAN=\"6\"] {"
         " font-size: 6pt; }\n"
         "\tTABLE:first-of-type TD[ROWSPAN=\"8\"], TABLE:first-of-type TD[ROWSPAN=\"10\"],"
         " TABLE:first-of-type TD[ROWSPAN=\"12\"], TABLE:first-of-type TD[ROWSPAN=\"16\"],"
         " TABLE:first-of-type TD[ROWSPAN=\"20\"], TABLE:first-of-type TD[ROWSPAN=\"22\"],"
         " TABLE:first-of-type TD[ROWSPAN=\"32\"], TABLE:first-of-type TD[ROWSPAN=\"64\"] {"
         " font-size: 9pt; }\n"
         "}\n"
         "</STYLE>\n";
}

std::string_view ClosingComment() { return CORVANE_GENERATOR_COMMENT "\n"; }
