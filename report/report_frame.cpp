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

std::string_view ClosingComment() { return CORVANE_GENERATOR_COMMENT "\n"; }
