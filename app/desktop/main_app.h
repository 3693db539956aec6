// The application object: records the start folder and runs the main window.
#pragma once

#include <string>

class CMainApp {
 public:
  // The process's current folder at start-up, ending with "/"; a register found there is used.
  std::string StartFolder;

  // Start-up: records StartFolder, runs the main window modally and returns false, so that
  // the program ends when the window has closed.
  bool InitInstance();
};

// `folder` with a "/" appended unless it already ends with one.
std::string WithTrailingSlash(std::string folder);

// The name the settings file is named after: the executable's file name.
std::string ExecutableName();
