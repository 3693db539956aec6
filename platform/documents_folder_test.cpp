#include "platform/documents_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace {

TEST(DefaultOutputFolder, IsTheProgramsFolderInTheUsersDocuments) {
  struct Case {
    const char* documents;  // XDG_DOCUMENTS_DIR; null when it is not set
    const char* home;
    std::string folder;
  } cases[] = {
      {"/data/docs", "/home/u", "/data/docs/Corvane/"},
      {"/data/docs/", "/home/u", "/data/docs/Corvane/"},
      {nullptr, "/home/u", "/home/u/Documents/Corvane/"},
      // A relative folder names no place: the home's Documents is taken.
      {"docs", "/home/u", "/home/u/Documents/Corvane/"},
      {nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    c.documents ? ::setenv("XDG_DOCUMENTS_DIR", c.documents, 1) : ::unsetenv("XDG_DOCUMENTS_DIR");
    c.home ? ::setenv("HOME", c.home, 1) : ::unsetenv("HOME");
    EXPECT_EQ(DefaultOutputFolder(), c.folder) << (c.documents ? c.documents : "(unset)");
  }
}

}  // namespace
