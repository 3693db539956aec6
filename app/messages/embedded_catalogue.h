// The Japanese catalogue as the build embeds it from ja.po, sorted by source text.
#pragma once

#include <cstddef>
#include <string_view>

struct CatalogueEntry {
  std::string_view English;
  std::string_view Japanese;
};

extern const CatalogueEntry kJapaneseCatalogue[];
extern const size_t kJapaneseCatalogueSize;
