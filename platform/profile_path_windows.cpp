/*
 * Builds the settings path in UTF-8 from the APPDATA variable, else the folder the shell names,
 * else ".".
 */
#include <windows.h>

#include <shlobj.h>

#include "platform/profile.h"
#include "platform/wide_text_windows.h"

namespace {

// %APPDATA%, else the system's roaming application data folder.
std::wstring ApplicationDataFolder() {
  wchar_t folder[MAX_PATH];
  DWORD length = ::GetEnvironmentVariableW(L"APPDATA", folder, MAX_PATH);
  // For a value too long for the buffer the call returns the size needed, which fails this test.
  if (length > 0 && length < MAX_PATH) return folder;
  if (::SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, folder) == S_OK) return folder;
  return L".";
}

}  // namespace

std::string UserProfilePath(std::string_view executableName) {
  return Utf8Of(ApplicationDataFolder()) + "\\Corvane\\" + std::string(executableName) + ".INI";
}
