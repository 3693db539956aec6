/*
 * Chooses the register's path by one look at the disk.
 */
#include "app/batch/default_register.h"

#include <filesystem>
#include <system_error>

#include "platform/file_system.h"

std::string DefaultRegisterFile(const std::string& startFolder, const std::string& userDataFolder) {
  std::string here = startFolder + kRegisterFileName;
  std::error_code error;
  // A look that fails gives false instead of raising, so the data folder is chosen.
  if (std::filesystem::exists(PathOf(here), error)) return here;
  return userDataFolder + kRegisterFileName;
}
