/*
 * Finds PED files, puts them in order and derives the names of their reports. Sorting, extension
 * cutting and report naming all start from FileNamePart, which strips the folder. PedFileNameLess
 * and SortPedFileNames carry out the same order in two ways, so a change to one must be made to
 * the other.
 */
#include "app/batch/ped_file_name.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/file_system.h"

namespace {

// Only ASCII letters: a byte of a multi-byte character is never folded.
char FoldAsciiCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Compared as unsigned bytes: where char is signed, a byte such as 0x83 would be negative and sort
// before every ASCII letter.
bool FoldedLess(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(FoldAsciiCase(x)) <
           static_cast<unsigned char>(FoldAsciiCase(y));
  });
}

bool BytesLess(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  });
}

}  // namespace

// Byte by byte from the end, each byte compared with the one or two separators: the search of
// the separators for each byte cost a call each, and the file list's order asks this twice a
// comparison.
std::string_view FileNamePart(std::string_view entry) {
  // For "in/a.PED" the scan stops at 3 and gives "a.PED"; an entry that ends in a separator gives
  // an empty name. The result is a view into the entry and lives no longer than its text.
  size_t start = entry.size();
  while (start > 0 && std::none_of(kFolderSeparators.begin(), kFolderSeparators.end(),
                                   [c = entry[start - 1]](char s) { return c == s; })) {
    --start;
  }
  return entry.substr(start);
}

bool HasPedExtension(std::string_view name) {
  constexpr std::string_view kExtension = ".ped";
  // Without this test the subtraction below would wrap around for a short name, and substr would
  // throw.
  if (name.size() < kExtension.size()) return false;
  std::string_view tail = name.substr(name.size() - kExtension.size());
  return std::equal(tail.begin(), tail.end(), kExtension.begin(),
                    [](char c, char e) { return FoldAsciiCase(c) == e; });
}

bool PedFileNameLess(std::string_view a, std::string_view b) {
  std::string_view nameA = FileNamePart(a);
  std::string_view nameB = FileNamePart(b);
  if (FoldedLess(nameA, nameB)) return true;
  if (FoldedLess(nameB, nameA)) return false;
  // The names differ only in case here: "A.ped" comes before "a.ped", as 0x41 is less than 0x61.
  if (nameA != nameB) return BytesLess(nameA, nameB);
  return BytesLess(a, b);
}

// The texts compare as unsigned bytes, as the comparisons of PedFileNameLess do.
void SortPedFileNames(std::vector<std::string>& entries) {
  struct Keyed {
    std::string folded;
    // A view into the string in `entries`, which must therefore stay in place until the sort is
    // done.
    std::string_view name;
    size_t entry;
  };
  std::vector<Keyed> keyed(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    Keyed& k = keyed[i];
    k.name = FileNamePart(entries[i]);
    k.folded.resize(k.name.size());
    std::transform(k.name.begin(), k.name.end(), k.folded.begin(), FoldAsciiCase);
    k.entry = i;
  }
  std::sort(keyed.begin(), keyed.end(), [&entries](const Keyed& a, const Keyed& b) {
    if (int c = a.folded.compare(b.folded); c != 0) return c < 0;
    if (int c = a.name.compare(b.name); c != 0) return c < 0;
    return entries[a.entry] < entries[b.entry];
  });
  std::vector<std::string> sorted;
  sorted.reserve(entries.size());
  // The moves begin only after the sort, as they may invalidate the name views; from here only the
  // index is used.
  for (const Keyed& k : keyed) sorted.push_back(std::move(entries[k.entry]));
  entries = std::move(sorted);
}

namespace {

std::string_view WithoutExtension(std::string_view entry) {
  std::string_view name = FileNamePart(entry);
  // The last four bytes go without a look at what they are. The minimum keeps a shorter name from
  // being cut past its start, which would be undefined; it becomes empty.
  name.remove_suffix(std::min<size_t>(name.size(), 4));
  return name;
}

}  // namespace

std::string ReportFileName(std::string_view entry) {
  return std::string(WithoutExtension(entry)) + ".html";
}

// "in/A.PED" and "in/B.PED" give "AxB.html"; swapping the arguments gives another report.
std::string MatingReportFileName(std::string_view sireEntry, std::string_view damEntry) {
  std::string name(WithoutExtension(sireEntry));
  name += 'x';
  name += WithoutExtension(damEntry);
  name += ".html";
  return name;
}

std::vector<std::string> PedFilesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  std::filesystem::directory_iterator it(PathOf(folder.empty() ? "." : folder), error);
  // With the error code, a folder that cannot be opened or read further ends the loop instead of
  // throwing; names found so far are kept.
  for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    std::string name = PathText(it->path().filename());
    // Kept apart from `error`, so that one entry whose type cannot be read does not end the
    // listing. Such an entry counts as no directory and is listed.
    std::error_code ignored;
    if (HasPedExtension(name) && !it->is_directory(ignored)) names.push_back(name);
  }
  // The directory iterator promises no order of its own.
  SortPedFileNames(names);
  return names;
}
