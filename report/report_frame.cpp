// The frame both report pages share: title, head, footer credit and closing comment.
#include "platform/codepage.h"
#include "report/report_parts.h"
#include "report/report_text.h"
#include "report_build_config.h"

std::string PageTitle(const CorvaneAnalyze& a) {
  std::string title;
  AppendHtmlName(title, a.Slots[0][0].Name);
  return title;
}

// The head templates are printf formats with one string argument: "%s" takes the title and
// "%%" stands for "%". Anything else is copied as it stands.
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

std::string FormatHead(std::string_view headTemplate, std::string_view title) {
  HeadAroundTitle head = SplitHeadTemplate(headTemplate);
  std::string out = std::move(head.BeforeTitle);
  if (head.HasTitle) out.append(title);
  out.append(head.AfterTitle);
  return out;
}

// Composed once: the same text ends every page.
std::string FooterCredit() {
  static const std::string credit = SJIS("<font size=-1>このデータは、") +
                                    "<a href=\"" CORVANE_PEDIGREE_DB_URL "\">" +
                                    SJIS("お馬の親子Ｗ") + "</a>" + SJIS("で出力したものを、") +
                                    "<a href=\"" CORVANE_MAKER_URL "\">Corvane Ver0.4</a>" +
                                    SJIS("で解析・出力したものです。</font>");
  return credit;
}

std::string ClosingComment() { return CORVANE_GENERATOR_COMMENT "\n"; }

const RunOptions& ReportOptions(const CorvaneAnalyze& a) {
  static const RunOptions kDefaults;
  return a.Options != nullptr ? *a.Options : kDefaults;
}
