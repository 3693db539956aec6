// Escaping of pedigree text for HTML and for the script page's string literals.
#include <string>
#include <string_view>

#include "report/report_parts.h"

namespace {

bool IsLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool IsTrailByte(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

void AppendEscaped(std::string& out, char c, bool forScript) {
  if (forScript && (c == '"' || c == '\\')) out.push_back('\\');
  switch (c) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    case '"':
      out += "&quot;";
      break;
    default:
      out.push_back(c);
  }
}

// A lead byte starts a pair only when a possible second byte follows: a name with bytes that
// are not valid Shift-JIS must not carry a following "<" past the escaping.
std::string Escape(std::string_view sjis, bool forScript) {
  std::string out;
  out.reserve(sjis.size() + sjis.size() / 4);
  for (size_t i = 0; i < sjis.size(); ++i) {
    auto b = static_cast<unsigned char>(sjis[i]);
    if (IsLeadByte(b) && i + 1 < sjis.size() &&
        IsTrailByte(static_cast<unsigned char>(sjis[i + 1]))) {
      out.append(sjis.substr(i, 2));
      ++i;
      continue;
    }
    AppendEscaped(out, sjis[i], forScript);
  }
  return out;
}

}  // namespace

std::string EscapeHtml(std::string_view sjis) { return Escape(sjis, false); }

std::string EscapeScriptString(std::string_view sjis) { return Escape(sjis, true); }
