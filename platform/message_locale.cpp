/*
 * Chooses the implementation at compile time: on Windows the interface language is reduced to "ja"
 * or "C", elsewhere setlocale reads the environment and a null result is reported as "C".
 */
#include "platform/message_locale.h"

#include <clocale>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#endif

#ifdef _WIN32

std::string SetMessageLocaleFromEnvironment() {
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE ? "ja" : "C";
}

std::string PreferredLanguages() { return ""; }

#else

std::string SetMessageLocaleFromEnvironment() {
  std::setlocale(LC_CTYPE, "");
  const char* name = std::setlocale(LC_MESSAGES, "");
  return name != nullptr ? name : "C";
}

std::string PreferredLanguages() {
  const char* list = std::getenv("LANGUAGE");
  return list != nullptr ? list : "";
}

#endif
