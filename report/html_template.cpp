// LoadHtmlTemplate: the page templates that the build embedded from report/templates/.
#include "report/html_template.h"

#include <algorithm>
#include <cctype>

#include "report/embedded_templates.h"

namespace {

// The ranges differ as soon as their lengths do, so a mere prefix does not match. The casts are
// needed because std::tolower is undefined for negative char values.
bool IsHtmlTextType(std::string_view type) {
  constexpr std::string_view kType = "HtmlText";
  return std::ranges::equal(type, kType, [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
  });
}

}  // namespace

std::string LoadHtmlTemplate(uint16_t id, std::string_view type) {
  if (!IsHtmlTextType(type)) return {};
  return std::string(EmbeddedTemplateBytes(id));
}
