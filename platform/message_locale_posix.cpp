// The user's language on POSIX: the locale's message category and LANGUAGE.
#include <clocale>
#include <cstdlib>

#include "platform/message_locale.h"

std::string SetMessageLocaleFromEnvironment() {
  std::setlocale(LC_CTYPE, "");
  const char* name = std::setlocale(LC_MESSAGES, "");
  return name != nullptr ? name : "C";
}

std::string PreferredLanguages() {
  const char* list = std::getenv("LANGUAGE");
  return list != nullptr ? list : "";
}
