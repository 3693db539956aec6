// The page templates, embedded in the program at build time from report/templates/.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum HtmlTemplateId : uint16_t {
  kScriptBodyTemplate = 134,
  kPlainHeadTemplate = 135,
  kStyledHeadTemplate = 136,
  // Drawn after ScriptBody's first block when a notebook marks horses: its WriteHorse shows
  // the marks.
  kScriptMarksTemplate = 137,
};

// The stored bytes of a template (Shift-JIS, CR LF, no terminating zero); the type name
// matches "HtmlText" regardless of case. An unknown template gives the empty string.
std::string LoadHtmlTemplate(uint16_t id, std::string_view type);
