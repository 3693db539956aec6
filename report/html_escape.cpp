// Escaping of pedigree text for HTML and for the script page's string literals.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "report/page_composing.h"
#include "report/page_rules.h"
#include "report/sjis_pair.h"

namespace {

// The entity of one of the four characters HTML gives a meaning, CR LF for an LF in a page
// composed with CR LF, or null.
const char* HtmlEntity(char c, LineEnds ends) {
  // All of them lie below 0x3F; most bytes of a name lie above, and leave at the first test.
  if (static_cast<unsigned char>(c) > '>') return nullptr;
  switch (c) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '"':
      return "&quot;";
    case '\n':
      return ends == LineEnds::CrLf ? "\r\n" : nullptr;
    default:
      return nullptr;
  }
}

// A second byte of a double-byte character is 0x40 or above, so it is never one of the four
// characters nor an LF: the bytes can be looked at one by one, and runs without them copied
// whole.
void EscapeHtmlInto(std::string& out, std::string_view sjis, LineEnds ends) {
  size_t runStart = 0;
  for (size_t i = 0; i < sjis.size(); ++i) {
    const char* entity = HtmlEntity(sjis[i], ends);
    if (entity == nullptr) continue;
    out.append(sjis.substr(runStart, i - runStart));
    out.append(entity);
    runStart = i + 1;
  }
  out.append(sjis.substr(runStart));
}

}  // namespace

void AppendEscapedHtml(std::string& out, std::string_view sjis, LineEnds ends) {
  EscapeHtmlInto(out, sjis, ends);
}

namespace {

void Put(std::string& out, std::string_view piece) { out.append(piece); }
void Put(PieceAppender& out, std::string_view piece) { out.Append(piece); }

// A backslash (0x5C) can be the second byte of a character such as 表, so here the pairs are
// followed, as the browser follows them: a lead byte takes the next byte only where the
// browser's decoder reads the two as one character. Anything else would let a name's
// backslash, read again by the browser after a replacement character, escape the closing
// quote of its string.
//
// A quote is written as "\&quot;", the backslash being no more than a habit of the page: the
// string is written into the page, where the entity is the quote. After a lead byte that
// stands alone it is written "&quot;", for the browser would read that lead byte and the
// backslash as one character (0x83 0x5C is ソ) in place of the lone lead byte's U+FFFD.
bool PairsWithBackslash(char before) {
  return DecodesAsPair(static_cast<unsigned char>(before), '\\');
}

template <typename Out>
void EscapeScriptStringInto(Out& out, std::string_view sjis) {
  size_t runStart = 0;
  char alone = 0;  // the byte before, when it stands alone
  for (size_t i = 0; i < sjis.size(); ++i) {
    char c = sjis[i];
    if (i + 1 < sjis.size() &&
        DecodesAsPair(static_cast<unsigned char>(c), static_cast<unsigned char>(sjis[i + 1]))) {
      ++i;
      alone = 0;
      continue;
    }
    char before = std::exchange(alone, c);
    const char* entity = HtmlEntity(c, LineEnds::Lf);
    bool backslashed = c == '\\' || (c == '"' && !PairsWithBackslash(before));
    if (entity == nullptr && !backslashed) continue;
    Put(out, sjis.substr(runStart, i - runStart));
    if (backslashed) Put(out, "\\");
    Put(out, entity != nullptr ? std::string_view(entity) : sjis.substr(i, 1));
    runStart = i + 1;
  }
  Put(out, sjis.substr(runStart));
}

}  // namespace

void AppendEscapedScriptString(std::string& out, std::string_view sjis) {
  EscapeScriptStringInto(out, sjis);
}

std::string EscapeHtml(std::string_view sjis) {
  std::string out;
  out.reserve(sjis.size());
  AppendEscapedHtml(out, sjis, LineEnds::Lf);
  return out;
}

namespace {

bool IsHalfWidthKatakana(unsigned char b) { return b >= 0xA1 && b <= 0xDF; }

// EscapeHtml(name) when NormalizeHorseName would leave `name` as it is, found in the same walk
// over its characters that NormalizeHorseName makes; false, with `out` unchanged, when the
// name holds a half-width katakana. Names are written more than a thousand times a page and
// almost none needs normalising: this spares the copy and the second pass.
bool AppendEscapedUnchangedName(std::string& out, std::string_view name, LineEnds ends) {
  const size_t before = out.size();
  size_t runStart = 0;
  auto escapeAt = [&](size_t i) {
    const char* entity = HtmlEntity(name[i], ends);
    if (entity == nullptr) return;
    out.append(name.substr(runStart, i - runStart));
    out.append(entity);
    runStart = i + 1;
  };
  for (size_t i = 0; i < name.size();) {
    auto b = static_cast<unsigned char>(name[i]);
    if (b < 0x80) {
      escapeAt(i);
      i += 1;
    } else if (!IsHalfWidthKatakana(b)) {
      // A second byte below 0x40 is no valid Shift-JIS, but it is escaped all the same.
      if (i + 1 < name.size()) escapeAt(i + 1);
      i += 2;
    } else {
      out.resize(before);
      return false;
    }
  }
  out.append(name.substr(runStart));
  return true;
}

constexpr uint64_t kOnes = 0x0101010101010101;
constexpr uint64_t kHighs = kOnes * 0x80;

// Calls look(w) for the bytes of `text` (eight or more) in words of eight, the last of which
// overlaps the words before.
template <typename Look>
void ForEachWord(std::string_view text, Look look) {
  uint64_t w = 0;
  for (size_t i = 0; i + 8 <= text.size(); i += 8) {
    std::memcpy(&w, text.data() + i, 8);
    look(w);
  }
  std::memcpy(&w, text.data() + text.size() - 8, 8);
  look(w);
}

// The high bit of every byte of w from 0xA0 to 0xDF, where half-width katakana lie, and maybe
// of others that are not.
uint64_t HalfWidthBytes(uint64_t w) { return w & ((w << 1) ^ (w << 2)) & kHighs; }

// A zero byte of w ^ (kOnes * c), that is a byte c of w, has its high bit set.
uint64_t Holds(uint64_t w, unsigned char c) {
  const uint64_t x = w ^ (kOnes * c);
  return (x - kOnes) & ~x;
}

// Whether `name` may hold a byte that escaping or normalising looks at: one of the characters
// HTML gives a meaning, `kAlso` (the LF of a page's text, the backslash of a script string),
// or one of half-width katakana. Most names are full-width katakana, whose bytes are none of
// these, and are copied as they are. The bytes are looked at eight at a time; a name that may
// hold one is walked character by character. A name with an annotation such as " (USA)" has
// bytes below 0x3F, where the characters HTML gives a meaning lie: it is looked at again for
// the characters themselves, as most annotations hold none.
template <char kAlso>
bool MayNeedEscapingWith(std::string_view name) {
  if (name.size() < 8) {
    for (char c : name) {
      auto b = static_cast<unsigned char>(c);
      if (b == '&' || b == '<' || b == '>' || b == '"' || c == kAlso || (b >= 0xA0 && b <= 0xDF)) {
        return true;
      }
    }
    return false;
  }
  uint64_t low = 0;
  uint64_t found = 0;
  ForEachWord(name, [&low, &found](uint64_t w) {
    low |= (w - kOnes * 0x3F) & ~w & kHighs;  // a byte below 0x3F
    if constexpr (static_cast<unsigned char>(kAlso) >= 0x3F) found |= Holds(w, kAlso) & kHighs;
    found |= HalfWidthBytes(w);
  });
  if (found != 0) return true;
  if (low == 0) return false;
  ForEachWord(name, [&found](uint64_t w) {
    found |=
        (Holds(w, '&') | Holds(w, '<') | Holds(w, '>') | Holds(w, '"') | Holds(w, kAlso)) & kHighs;
  });
  return found != 0;
}

bool MayNeedEscaping(std::string_view name) { return MayNeedEscapingWith<'\n'>(name); }

// The same for a script string, whose backslash is escaped too.
bool MayNeedScriptEscaping(std::string_view name) { return MayNeedEscapingWith<'\\'>(name); }

}  // namespace

void AppendHtmlName(std::string& out, std::string_view name, LineEnds ends) {
  if (!MayNeedEscaping(name)) {
    out.append(name);
    return;
  }
  if (AppendEscapedUnchangedName(out, name, ends)) return;
  EscapeHtmlInto(out, CorvaneAnalyze::NormalizeHorseName(name), ends);
}

void AppendHtmlName(PieceAppender& out, std::string_view name, LineEnds ends) {
  if (!MayNeedEscaping(name)) {
    out.Append(name);
    return;
  }
  AppendHtmlName(out.Text(), name, ends);
}

namespace {

// Whether NormalizeHorseName leaves `name` as it is: it holds no half-width katakana, read
// character by character as NormalizeHorseName reads it.
bool IsNormalized(std::string_view name) {
  for (size_t i = 0; i < name.size();) {
    auto b = static_cast<unsigned char>(name[i]);
    if (IsHalfWidthKatakana(b)) return false;
    i += b < 0x80 ? 1 : 2;
  }
  return true;
}

// Almost no name needs normalising: looking first spares the copy of every other one.
template <typename Out>
void AppendScriptNameTo(Out& out, std::string_view name) {
  if (!MayNeedScriptEscaping(name)) {
    Put(out, name);
  } else if (IsNormalized(name)) {
    EscapeScriptStringInto(out, name);
  } else {
    EscapeScriptStringInto(out, CorvaneAnalyze::NormalizeHorseName(name));
  }
}

}  // namespace

void AppendScriptName(std::string& out, std::string_view name) { AppendScriptNameTo(out, name); }
void AppendScriptName(PieceAppender& out, std::string_view name) { AppendScriptNameTo(out, name); }

std::string_view ScriptNameTexts::Compose(const PooledName& name) {
  const uint32_t id = name.Id();
  if (id >= spans_.size()) spans_.resize(std::max<size_t>(2 * spans_.size(), size_t{id} + 1024));
  const size_t offset = text_.size();
  AppendScriptName(text_, name.View());
  CrLfFrom(text_, offset);
  Span& span = spans_[id];
  span.Offset = offset;
  span.Size = static_cast<uint32_t>(text_.size() - offset);
  span.Known = true;
  return {text_.data() + offset, span.Size};
}
