#include "report/html_template.h"

std::string LoadHtmlTemplate(uint16_t, std::string_view) { return {}; }
