// windows.h first: the shell's headers build on it.
#include <windows.h>
//
#include <knownfolders.h>
#include <shlobj.h>

#include "platform/documents_folder.h"
#include "platform/wide_text_windows.h"

std::string DefaultOutputFolder() {
  PWSTR documents = nullptr;
  if (::SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &documents) != S_OK) {
    ::CoTaskMemFree(documents);
    return "";
  }
  // The text is copied out before the shell's buffer is freed.
  std::string folder = Utf8Of(documents);
  ::CoTaskMemFree(documents);
  if (folder.empty()) return "";
  if (folder.back() != '\\') folder += '\\';
  return folder + "Corvane\\";
}
