// Pieces that the index page and the index table share.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/batch/index/batch_index.h"

// A Shift-JIS name from the pedigree, escaped as the reports escape it, in UTF-8.
std::string PageHorseName(std::string_view sjis);
// The names of a cross joined by ", ", each escaped.
std::string PageHorseNames(const std::vector<std::string>& sjisNames);
// & < > and the double quote of a UTF-8 text (a file name, a failure) as entities.
std::string EscapeUtf8Html(std::string_view utf8);
// A file name as a relative link: every byte but letters, digits and - . _ ~ as %XX.
std::string PercentEncode(std::string_view name);

// A cross horse of the run: the name it counts under, its report names in the order first
// met, and the rows of the horses in which it is a cross.
struct CrossHorse {
  std::string Head;
  std::vector<std::string> HorseNames;
  std::vector<size_t> Rows;
};
// Every cross horse of the analysed rows, the one in most horses first; ties in the order
// the run first met them.
std::vector<CrossHorse> CrossHorsesOfRun(const std::vector<IndexRow>& rows);
