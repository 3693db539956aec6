/*
 * Checks the message functions, the PO parser, and the agreement between ja.po and the program's
 * sources. The catalogue tests read the source tree when they run: MarkedTextScanner pulls the
 * marked literals out of each .cpp and .h file, and each must have a usable translation. Other
 * tests compare ja.po with the table embedded at build time. This file lies under a scanned folder
 * too, so literals passed to Translate here also need catalogue entries.
 */
#include "app/messages/messages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "app/messages/po_file.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSourceDir = CORVANE_SOURCE_DIR;

// A file that cannot be opened yields an empty string, not an error.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<PoEntry> Catalogue() { return ParsePoText(ReadAll(kSourceDir / "app/messages/ja.po")); }

TEST(FillIn, ReplacesEachPlaceholderOnce) {
  struct Case {
    const char* text;
    std::initializer_list<std::string_view> values;
    const char* filled;
  };
  // The cases cover repeated and reordered placeholders, a value that looks like a placeholder, a
  // number with no value, and a lone "%" at the end of the text.
  const Case cases[] = {
      {"%1: %2", {"a.PED", "gone"}, "a.PED: gone"},
      {"%2 の %1", {"x", "y"}, "y の x"},
      {"%1 and %1", {"x"}, "x and x"},
      {"%1", {"holds %2"}, "holds %2"},  // a value is not filled in again
      {"100%% of %1", {"them"}, "100% of them"},
      {"%3 stays", {"x"}, "%3 stays"},
      {"ends in %", {}, "ends in %"},
  };
  for (const Case& c : cases) EXPECT_EQ(FillIn(c.text, c.values), c.filled) << c.text;
}

TEST(ChooseLanguage, FollowsTheLocaleAndLanguageAsGettextDoes) {
  struct Case {
    const char* locale;
    const char* languageList;
    Language language;
  };
  const Case cases[] = {
      {"ja_JP.UTF-8", "", Language::Japanese},
      {"ja_JP.utf8", "", Language::Japanese},
      {"en_US.UTF-8", "", Language::English},
      {"de_DE.UTF-8", "", Language::English},
      {"C", "", Language::English},
      {"C", "ja", Language::English},  // the C locale ignores LANGUAGE
      {"POSIX", "ja", Language::English},
      {"C.UTF-8", "ja", Language::English},
      {"en_US.UTF-8", "ja:en", Language::Japanese},
      {"ja_JP.UTF-8", "en", Language::English},
      {"ja_JP.UTF-8", "fr:de", Language::Japanese},  // no texts in either: the locale's
      {"de_DE.UTF-8", "fr:ja_JP", Language::Japanese},
      {"ja", "", Language::Japanese},  // the Windows interface language
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseLanguage(c.locale, c.languageList), c.language)
        << c.locale << " / " << c.languageList;
  }
}

TEST(Messages, TranslatesIntoJapaneseAndLeavesEnglishAlone) {
  Messages japanese(Language::Japanese);
  Messages english(Language::English);
  EXPECT_EQ(japanese.Translate("Completed."), "正常に終了しました。");
  EXPECT_EQ(english.Translate("Completed."), "Completed.");
  // Held in a variable because the scanner collects only literals: written directly inside the
  // call, this text would be reported as missing from ja.po.
  std::string unknown = "a text no catalogue holds";
  EXPECT_EQ(japanese.Translate(unknown), unknown);
}

// The build leaves fuzzy and empty entries out of the table, so such an entry in ja.po fails here
// as well, as does a table built from an older ja.po.
TEST(Messages, EmbedsEveryTranslationOfTheCatalogue) {
  Messages japanese(Language::Japanese);
  for (const PoEntry& e : Catalogue()) {
    EXPECT_EQ(japanese.Translate(e.Id), e.Translation) << "line " << e.Line;
  }
}

// The texts of the program's own sources that go through the catalogue: the string literals
// of every Translate("...") and TranslateLater("...") call, adjacent literals joined.
class MarkedTextScanner {
 public:
  explicit MarkedTextScanner(std::string text) : text_(std::move(text)) {}

  std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (const char* marker : {"Translate(", "TranslateLater("}) {
      std::string_view m = marker;
      // The search moves on from the marker itself and not from pos_, so a call that was rejected
      // or only partly read cannot hide a later one.
      for (size_t at = text_.find(m); at != std::string::npos; at = text_.find(m, at + 1)) {
        // Skips longer identifiers that merely end in the marker's name; a member call passes,
        // since "." is no identifier character.
        if (at > 0 && IsIdentifierChar(text_[at - 1])) continue;
        if (InComment(at)) continue;
        pos_ = at + m.size();
        std::string literal;
        // The closing parenthesis must follow the literals directly. A call with a variable, or
        // with a further argument, is left out because its text is not known from the source
        // alone.
        if (ReadLiterals(literal) && Peek() == ')') texts.push_back(literal);
      }
    }
    return texts;
  }

 private:
  static bool IsIdentifierChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
  }

  // Looks for "//" between the start of the line and the marker, so examples in line comments are
  // not collected.
  bool InComment(size_t at) const {
    size_t lineStart = text_.rfind('\n', at);
    lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
    return text_.substr(lineStart, at - lineStart).find("//") != std::string::npos;
  }

  // Skips white space, line breaks included, and moves pos_ to the character it returns; '\0'
  // means the end of the text.
  char Peek() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    return pos_ < text_.size() ? text_[pos_] : '\0';
  }

  // Appends adjacent literals as the compiler joins them: "two " followed by "lines" gives "two
  // lines". Returns false if no literal starts here, and otherwise leaves pos_ just after the last
  // closing quote.
  bool ReadLiterals(std::string& literal) {
    bool any = false;
    while (Peek() == '"') {
      for (++pos_; pos_ < text_.size() && text_[pos_] != '"'; ++pos_) {
        if (text_[pos_] == '\\' && pos_ + 1 < text_.size()) {
          char c = text_[++pos_];
          // Decodes \n and \t; after another backslash the character stands for itself, which
          // covers \" and \\.
          literal += c == 'n' ? '\n' : c == 't' ? '\t' : c;
        } else {
          literal += text_[pos_];
        }
      }
      ++pos_;
      any = true;
    }
    return any;
  }

  std::string text_;
  // Read position shared by Peek and ReadLiterals; Texts sets it anew for each marker it accepts.
  size_t pos_ = 0;
};

std::vector<std::pair<std::string, std::string>> MarkedTextsOfTheSources() {
  std::vector<std::pair<std::string, std::string>> found;  // text, file
  for (const char* folder : {"app", "analysis", "platform", "register", "report", "tests"}) {
    // The directory iterator would throw on a folder that does not exist.
    if (!fs::exists(kSourceDir / folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(kSourceDir / folder)) {
      std::string ext = entry.path().extension().string();
      if (ext != ".cpp" && ext != ".h") continue;
      // The scanner is a temporary, but Texts returns strings of its own, so they can be moved
      // from here. A text marked in several places is listed once for each.
      for (std::string& text : MarkedTextScanner(ReadAll(entry.path())).Texts()) {
        found.emplace_back(std::move(text), fs::relative(entry.path(), kSourceDir).string());
      }
    }
  }
  return found;
}

TEST(Catalogue, TranslatesEveryMarkedTextOfTheSources) {
  std::set<std::string> translated;
  for (const PoEntry& e : Catalogue()) {
    // Uses the same condition as embed_catalogue, so a fuzzy entry counts as untranslated.
    if (!e.Fuzzy && !e.Translation.empty()) translated.insert(e.Id);
  }
  auto marked = MarkedTextsOfTheSources();
  // If the scanner found nothing, the loop below would pass without checking anything; this lower
  // bound prevents that.
  EXPECT_GT(marked.size(), 20u) << "the scanner finds the marked texts";
  for (const auto& [text, file] : marked) {
    EXPECT_TRUE(translated.count(text)) << file << ": no Japanese text in app/messages/ja.po for\n"
                                        << text;
  }
}

TEST(Catalogue, EveryEntryIsTranslatedWithItsPlaceholders) {
  auto placeholders = [](const std::string& text) {
    std::multiset<char> found;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
      if (text[i] == '%' && text[i + 1] >= '1' && text[i + 1] <= '9') found.insert(text[i + 1]);
    }
    // The set drops order and repetition: "%1 of %2" matches "%2 の %1", but a translation that
    // lacks %2 fails.
    return std::set<char>(found.begin(), found.end());
  };
  for (const PoEntry& e : Catalogue()) {
    EXPECT_FALSE(e.Fuzzy) << "line " << e.Line << ": " << e.Id;
    EXPECT_FALSE(e.Translation.empty()) << "line " << e.Line << ": " << e.Id;
    EXPECT_EQ(placeholders(e.Id), placeholders(e.Translation)) << "line " << e.Line;
  }
}

TEST(PoFile, ReadsTheSubsetTheCatalogueUses) {
  std::vector<PoEntry> entries = ParsePoText(
      "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
      "# comment\n#, qt-format\nmsgid \"a %1\"\nmsgstr \"\\\"b\\\" %1\"\n\n"
      "#, fuzzy\nmsgid \"two \"\n\"lines\\n\"\nmsgstr \"\"\n\"二行\\n\"\n");
  // The header entry with the empty msgid is not returned, which leaves two. ASSERT stops the test
  // before the indexing below could run past the end.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].Id, "a %1");
  EXPECT_EQ(entries[0].Translation, "\"b\" %1");
  EXPECT_FALSE(entries[0].Fuzzy);
  EXPECT_EQ(entries[1].Id, "two lines\n");
  EXPECT_EQ(entries[1].Translation, "二行\n");
  EXPECT_TRUE(entries[1].Fuzzy);
  EXPECT_EQ(entries[1].Line, 11);
}

TEST(PoFile, RefusesWhatItCannotRead) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"msgid \"a\"\n", "line 1: msgid without msgstr"},
      {"msgstr \"a\"\n", "line 1: msgstr without msgid"},
      {"msgid \"a\nmsgstr \"b\"\n", "line 1: the string is not closed"},
      {"msgctxt \"x\"\n", "line 1: not a line of this catalogue: msgctxt \"x\""},
      {"msgid \"a\\q\"\nmsgstr \"\"\n", "line 1: unknown escape \\q"},
  };
  for (const Case& c : cases) {
    try {
      ParsePoText(c.text);
      // Reached only when the parser accepts the text; without it, a missing exception would pass
      // unnoticed.
      ADD_FAILURE() << c.text;
    } catch (const PoSyntaxError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

}  // namespace
