// The main window of the Windows program (dialog 102): source folder and its PED files,
// output folder, register, options and the run command, with the controls, texts, profile
// keys and outcome texts of the Qt window.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/batch/batch_run.h"
#include "app/batch/mating_plan.h"
#include "app/batch/run_host.h"
#include "report/run_options.h"

class Profile;

class MainWindow {
 public:
  // `startFolder` ends with a folder separator; EqualData.dat there is the register of
  // earlier versions.
  MainWindow(Profile& profile, std::string startFolder);

  // Runs the window modally until it closes.
  void DoModal();
  // Creates the window without a loop of its own, for a test that drives it by messages.
  HWND Create();
  HWND Handle() const { return window_; }

  // Folder texts: empty for the current folder, else ending with a backslash.
  std::string Source;
  std::string Destination;
  std::string RegisterFile;
  std::string NotesFile;  // the breeder's notebook; empty for none
  RunOptions Options;

  // The pickers and the message box, which tests replace to answer them. A picker opens on
  // the current choice with a title that says what it picks, and gives the chosen path, or
  // nothing when the user cancelled.
  using Picker = std::function<std::optional<std::string>(HWND owner, const std::string& current,
                                                          const std::string& title)>;
  Picker PickFolder;
  Picker PickRegister;
  // The breeder's notebook: one existing file.
  Picker PickNotes;
  // The fixed parent of a run of matings: one existing PED file.
  Picker PickPedFile;
  std::function<void(HWND owner, const std::string& caption, const std::string& text, bool error)>
      ShowMessage;
  // The box that ends a run that wrote reports, with a button that opens their folder: true
  // when the user pressed it.
  std::function<bool(HWND owner, const std::string& caption, const std::string& text, bool error)>
      ShowClosingBox;
  // Called with the progress window once it shows, before its run starts, and with the
  // mating window once it shows.
  std::function<void(HWND progress)> ProgressShown;
  std::function<void(HWND mating)> MatingShown;

  // A run of matings from the mating window over `owner`, with this window's output folder
  // and options; its outcome is said as a plain run's.
  void RunMatings(const MatingSettings& matings, const std::string& source,
                  std::vector<std::string> entries, HWND owner);

  // The box that tells how a run ended, over `owner`; after every run, and for a test with an
  // outcome a run cannot be made to give.
  void ReportOutcome(const RunOutcome& outcome, HWND owner);

  // The whole text of a folder label's tool tip: the path it may show shortened.
  std::string ToolTipText(int labelId) const;

  // The file names of the list, as on disk, and the rows selected, in list order.
  const std::vector<std::string>& Entries() const { return entries_; }
  std::vector<int> SelectedRows() const;

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnInitDialog();
  void OnCommand(int id);
  void ReadControlsBack();
  void ShowFolders();
  void CreateToolTips();
  void RefreshFileList();
  void OnSelectSource();
  void OnSelectDestination();
  void OnSelectRegister();
  void OnSelectNotes();
  void OnNoNotes();
  void OnRunAnalysis();
  void OnPlanMatings();
  bool PrepareRun();
  void RunAndReport(BatchSettings settings, std::vector<std::string> entries, HWND owner);
  bool CreateDestination();
  void OnClose();
  void WriteFolder(const char* key, const std::string& folder);
  void WriteOptions();
  void ProfileNotWritten(const std::exception& error);
  void RememberLayout();
  void FollowSize(int width, int height);

  // Where a control stands in the window's first size, and how it follows a new size.
  struct Placement {
    int Id;
    RECT Rect;
  };

  Profile& profile_;
  std::string startFolder_;
  HWND window_ = nullptr;
  HWND toolTips_ = nullptr;
  std::vector<std::string> entries_;
  std::vector<Placement> layout_;
  SIZE firstSize_ = {};
  bool profileFailureShown_ = false;
};

// The user's data folder for the program: %APPDATA%\Corvane\.
std::string UserDataFolder();

// A folder as a folder text: ending with a backslash.
std::string FolderText(std::string folder);
// A list view shows `entries`, their control characters as symbols.
void FillFileList(HWND list, const std::vector<std::string>& entries);
std::vector<int> SelectedRowsOf(HWND list);
