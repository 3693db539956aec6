// The texts the program shows, in one language: English source texts, and their Japanese
// translations from the catalogue ja.po, which the build embeds in the program.
//
// Every text that a person reads on the command line or in the window is written in the
// source as Translate("English text") or, where it is only picked out of a table at that
// place and translated later, as TranslateLater("English text"). A test reads the sources
// for both and fails for a text that ja.po does not translate.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

enum class Language { English, Japanese };

class Messages {
 public:
  explicit Messages(Language language) : language_(language) {}

  Language Lang() const { return language_; }

  // The text in this language; a text the catalogue lacks stays English.
  std::string_view Translate(std::string_view english) const;

 private:
  Language language_;
};

// Marks a text of a table as one to be translated where it is used.
constexpr const char* TranslateLater(const char* english) { return english; }

// The text with "%1" to "%9" replaced by the values in order, in one pass: a value that
// holds "%2" itself stays as it is. "%%" is one "%".
std::string FillIn(std::string_view text, std::initializer_list<std::string_view> values);

// The language of the texts for a messages locale name such as "ja_JP.UTF-8" and the value
// of LANGUAGE (a list such as "ja:en", or empty). As gettext does, LANGUAGE is looked at only
// when the locale is not "C" or "POSIX", and its first language that the program has wins.
Language ChooseLanguage(std::string_view messagesLocale, std::string_view languageList);
