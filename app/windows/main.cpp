// corvane-desktop.exe: one modal main window over the batch run, on the Windows API.
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include <filesystem>
#include <string>

#include "app/windows/main_window.h"
#include "platform/file_system.h"
#include "platform/profile.h"
#include "platform/wide_text_windows.h"

namespace {

// The name the settings file is named after: the executable's name without ".exe".
std::string ExecutableName() {
  wchar_t path[MAX_PATH];
  DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return "corvane-desktop";
  return Utf8Of(std::filesystem::path(path).stem().native());
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS};
  ::InitCommonControlsEx(&controls);
  // The folder dialog needs COM on the window's thread.
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  Profile profile(UserProfilePath(ExecutableName()));
  MainWindow window(profile, CurrentFolder());
  window.DoModal();
  ::CoUninitialize();
  return 0;
}
