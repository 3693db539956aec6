// The user's language on Windows: the interface language, which the locale does not carry.
#include <windows.h>

#include "platform/message_locale.h"

std::string SetMessageLocaleFromEnvironment() {
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE ? "ja" : "C";
}

std::string PreferredLanguages() { return ""; }
