// Keeping a damaged register file before a new register replaces it, so that nothing that
// was stored in it is lost.
#pragma once

#include <string>

// Copies the file at `path` to the first of "<path>.damaged", "<path>.damaged-2", ... that
// no file uses yet and returns that name; the empty string when `path` does not exist.
// Raises FileError when the copy cannot be made whole.
std::string KeepDamagedRegister(const std::string& path);
