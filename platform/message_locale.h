// The user's language for messages, as the system gives it.
#pragma once

#include <string>

// Sets the message and character-type categories of the process's locale from the
// environment (LC_ALL, LC_MESSAGES, LC_CTYPE, LANG), so that the system's error texts come in
// the user's language; the numeric category stays "C", which the reports' numbers rely on.
// Returns the name of the messages locale in effect: "C" when the environment names none or
// one that is not installed. On Windows: the user's interface language, such as "ja".
std::string SetMessageLocaleFromEnvironment();

// The user's list of preferred languages, such as "ja:en": LANGUAGE on POSIX, empty where
// the system keeps none apart from the locale.
std::string PreferredLanguages();
