// Where the register of equal-blood horses is kept when nothing names it.
#pragma once

#include <string>

// The register's file name in its folder.
inline constexpr char kRegisterFileName[] = "EqualData.dat";

// A window's register when its profile names none. Registers of earlier versions, kept in the
// start folder, go on being used there; otherwise the register lives in the user's data folder,
// so that a window started from a menu does not keep it in the home folder. Both folders end
// with a folder separator.
std::string DefaultRegisterFile(const std::string& startFolder, const std::string& userDataFolder);
