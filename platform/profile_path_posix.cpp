/*
 * Builds the settings path from XDG_CONFIG_HOME when that is absolute, else from the home folder,
 * which HOME gives or, when that is unset or empty, the password database.
 */
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/profile.h"

namespace {

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return home;
  const passwd* pw = ::getpwuid(::getuid());
  return pw != nullptr && pw->pw_dir != nullptr ? pw->pw_dir : "";
}

}  // namespace

std::string UserProfilePath(std::string_view executableName) {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string folder = (xdg != nullptr && xdg[0] == '/') ? xdg : HomeFolder() + "/.config";
  if (!folder.ends_with('/')) folder += '/';
  return folder + std::string(executableName) + ".INI";
}
