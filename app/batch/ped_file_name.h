// The names a run works with: which files are PED files, their order, and their reports.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The part of an entry after its last folder separator: the file name itself.
std::string_view FileNamePart(std::string_view entry);

// The file pickers' filter of PED files, as both windows show it, and its pattern.
inline constexpr char kPedFilePattern[] = "*.PED";
inline constexpr char kPedFileFilter[] = "お馬の親子血統ファイル (*.PED)";

// "*.PED" as a folder search matches it: the extension in any case.
bool HasPedExtension(std::string_view name);

// The order of the file list: by file name, ASCII letters compared without case, ties broken
// by the bytes of the file name and then of the whole entry. The order decides which horse
// becomes a group's head in the register, so every front end sorts this way.
bool PedFileNameLess(std::string_view a, std::string_view b);
// Puts `entries` into that order. Each entry's name is found and folded once, not twice in
// every comparison.
void SortPedFileNames(std::vector<std::string>& entries);

// The report's file name: the file name without its last four bytes (".PED"), then ".html".
std::string ReportFileName(std::string_view entry);

// The report of the foal of a mating: each parent's file name without its last four bytes,
// the sire's, "x", the dam's, then ".html".
std::string MatingReportFileName(std::string_view sireEntry, std::string_view damEntry);

// The *.PED files of `folder` ("" for the current folder), names as they are on disk, in the
// order of the file list; folders named *.PED are left out, and a folder that cannot be read
// lists nothing. Every window lists by it, so that a name that is not UTF-8 (the Shift-JIS
// names of a Japanese system) is listed and opened by its bytes.
std::vector<std::string> PedFilesIn(const std::string& folder);
