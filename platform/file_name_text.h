// A file name as the user reads it. Names on disk are bytes: a name that a Japanese system
// wrote is often Shift-JIS, one that a newer system wrote UTF-8, so every text that shows a
// name (messages, windows, the index) shows it through this one conversion.
#pragma once

#include <string>
#include <string_view>

// UTF-8 for a file name or path: a name that is valid UTF-8 as it is, else decoded as code
// page 932, with U+FFFD for each byte that neither decodes; control characters become visible
// symbols (platform/visible_text.h).
std::string FileNameText(std::string_view name);
