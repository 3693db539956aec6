// The mating window of the Windows program: one mare (or one stallion) against several PED
// files of the other side, from a folder of their own, run with the main window's output
// folder and options.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/batch/mating_plan.h"

class MainWindow;

class MatingWindow {
 public:
  explicit MatingWindow(MainWindow& mainWindow);

  void DoModal(HWND owner);

  // The fixed parent's file (empty until one is picked) and its role.
  MatingSettings Matings;
  // The folder of the other side's files: empty for the current folder, else ending with a
  // backslash.
  std::string Source;

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void OnInitDialog();
  void OnCommand(int id);
  void OnFixedRoleChanged();
  void OnSelectFixedParent();
  void OnSelectSource();
  void RefreshFileList();
  void OnRunMatings();
  std::vector<std::string> SelectedEntries() const;

  MainWindow& mainWindow_;
  HWND window_ = nullptr;
  std::vector<std::string> entries_;
};
