/*
 * Looks up and fills in the texts a person reads. ChooseLanguage turns locale settings into a
 * Language, Messages::Translate searches the embedded table for it, and FillIn then puts values
 * into the text found. Nothing here fails: an unknown text or language falls back to English.
 */
#include "app/messages/messages.h"

#include <algorithm>

#include "app/messages/embedded_catalogue.h"

namespace {

// The language that a name such as "ja_JP.UTF-8", "ja" or "en_GB" stands for; false when
// the program has no texts in it.
bool LanguageOfName(std::string_view name, Language& language) {
  std::string_view code = name.substr(0, name.find_first_of("_.@"));
  if (code == "ja") {
    language = Language::Japanese;
    return true;
  }
  if (code == "en") {
    language = Language::English;
    return true;
  }
  return false;
}

// An empty name counts as the C locale, and "C." catches names such as "C.UTF-8".
bool IsCLocale(std::string_view name) {
  return name.empty() || name == "C" || name == "POSIX" || name.starts_with("C.");
}

}  // namespace

std::string_view Messages::Translate(std::string_view english) const {
  if (language_ == Language::English) return english;
  const CatalogueEntry* end = kJapaneseCatalogue + kJapaneseCatalogueSize;
  // The binary search needs the table in the byte order embed_catalogue sorts it into.
  const CatalogueEntry* found = std::lower_bound(
      kJapaneseCatalogue, end, english,
      [](const CatalogueEntry& e, std::string_view text) { return e.English < text; });
  // On a miss the result views the caller's own text, so that must outlive it.
  return found != end && found->English == english ? found->Japanese : english;
}

std::string FillIn(std::string_view text, std::initializer_list<std::string_view> values) {
  std::string filled;
  filled.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (text[i] == '%' && next == '%') {
      filled += '%';
      ++i;
    } else if (text[i] == '%' && next >= '1' && next <= '9' &&
               static_cast<size_t>(next - '1') < values.size()) {
      // With one value, "%3" fails the size check and is copied unchanged.
      filled += *(values.begin() + (next - '1'));
      ++i;
    } else {
      filled += text[i];
    }
  }
  return filled;
}

Language ChooseLanguage(std::string_view messagesLocale, std::string_view languageList) {
  if (IsCLocale(messagesLocale)) return Language::English;
  Language language = Language::English;
  // For "fr:ja_JP", "fr" matches nothing, then "ja_JP" gives Japanese.
  while (!languageList.empty()) {
    size_t colon = languageList.find(':');
    if (LanguageOfName(languageList.substr(0, colon), language)) return language;
    languageList = colon == std::string_view::npos ? "" : languageList.substr(colon + 1);
  }
  return LanguageOfName(messagesLocale, language) ? language : Language::English;
}
