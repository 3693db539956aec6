// Texts for a terminal or a window that cannot steer them: names and file names may hold
// control characters, which a terminal would take as commands (set its title, clear the
// screen) and a window would not show at all.
#pragma once

#include <string>
#include <string_view>

// `utf8` with every control character made visible: C0 controls (U+0000 to U+001F) become
// the symbols U+2400 to U+241F (␀ to ␟), DEL becomes U+2421 (␡), C1 controls (U+0080 to
// U+009F, such as the U+0080 that code page 932 makes of the byte 0x80) and bytes that are
// not UTF-8 become U+FFFD. Everything else stays as it is.
std::string VisibleText(std::string_view utf8);

// Whether `bytes` is well-formed UTF-8: no overlong forms, no surrogates, nothing cut off.
bool IsValidUtf8(std::string_view bytes);
