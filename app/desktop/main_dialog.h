// The main window: source folder and its PED files, output folder, options, run command.
#pragma once

#include <QDialog>
#include <QMessageBox>
#include <functional>
#include <string>
#include <vector>

#include "app/batch/mating_plan.h"
#include "report/run_options.h"

class CMainApp;
class FileError;
class ElidedLabel;
class Profile;
class QAction;
class QCheckBox;
class QPushButton;
class QLabel;
class QListWidget;
class QRadioButton;
struct RunOutcome;

class CMainDialog : public QDialog {
  Q_OBJECT

 public:
  // The About box's command, as the window menu of the original platform numbers it.
  static constexpr int kAboutCommand = 16;

  // Every control carries its control id as its object name ("1008" is the file list).
  CMainDialog(const CMainApp& app, Profile& profile, QWidget* parent = nullptr);

  // Folder texts: empty for the current folder, else ending with "/"; as the file system
  // spells them.
  std::string Destination;
  std::string Source;
  RunOptions Options;
  // The register of equal-blood horses: the profile's choice, else EqualData.dat in the start
  // folder when one is there, else in the user's data folder.
  std::string RegisterFile;
  // The breeder's notebook of key ancestors; empty for none.
  std::string NotesFile;

  // Runs every modal window that this window opens (message boxes, pickers, the About box,
  // the progress window) and returns its result. Tests replace it to read and answer them.
  std::function<int(QDialog&)> RunModal = [](QDialog& dialog) { return dialog.exec(); };

  // OnInitDialog, then the modal loop.
  int DoModal();
  void OnInitDialog();

  // The controls into the fields (saving) or the fields into the controls.
  void DoDataExchange(bool saving);
  void ReadPatternRadios();
  // Data exchange from the controls, then ReadPatternRadios: RunOptions as the controls show.
  void ReadControlsBack();

  void OnSelectSource();
  void OnSelectDestination();
  void OnSelectRegister();
  void OnSelectNotes();
  void OnNoNotes();
  virtual void RefreshFileList();
  void OnRunAnalysis();
  // The mating window, and the run it asks for: with this window's output folder and options,
  // each of `entries`, a PED file in the folder `source`, the other parent of a foal.
  void OnPlanMatings();
  void RunMatings(const MatingSettings& matings, const std::string& source,
                  std::vector<std::string> entries);
  // The box that tells how a run ended and names the reports' folder, with a button that opens
  // it; after every run, and for a test with an outcome a run cannot be made to give.
  void ReportOutcome(const RunOutcome& outcome);
  void OnSysCommand(int command);
  void OnCancel();
  void OnOK();

  // The file names of the list, as on disk, and the rows that are selected, in list order.
  QListWidget* FileList() const { return fileList_; }
  std::string EntryText(int row) const;
  std::vector<int> SelectedRows() const;

  QAction* AboutAction() const { return about_; }

 protected:
  void reject() override { OnCancel(); }
  void accept() override { OnOK(); }
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void BuildControls();
  void ShowMessage(QMessageBox::Icon icon, const QString& caption, const QString& text);
  bool CreateDestination();
  bool PrepareRun();
  void WriteFolder(const char* key, const std::string& folder);
  void WriteOptions();
  void ProfileNotWritten(const FileError& error);
  void SelectEntryStartingWith(const QString& name);

  const CMainApp& app_;
  Profile& profile_;
  QListWidget* fileList_ = nullptr;
  ElidedLabel* sourceLabel_ = nullptr;
  ElidedLabel* destinationLabel_ = nullptr;
  ElidedLabel* registerLabel_ = nullptr;
  ElidedLabel* notesLabel_ = nullptr;
  QPushButton* run_ = nullptr;
  QRadioButton* plainHtml_ = nullptr;
  QRadioButton* useCss_ = nullptr;
  QRadioButton* useDhtml_ = nullptr;
  QRadioButton* patterns_[3] = {};
  QCheckBox* notEbCheck_ = nullptr;
  QCheckBox* noWrap_ = nullptr;
  QCheckBox* classic_ = nullptr;
  QAction* about_ = nullptr;
  bool profileFailureShown_ = false;  // a profile that cannot be written is said once
};

// The user's data folder for the program: $XDG_DATA_HOME/corvane/ when it is set to an
// absolute folder, else ~/.local/share/corvane/; ends with "/".
std::string UserDataFolder();

// A file name of the list as the window shows it: UTF-8 names as they are, others (such as
// the Shift-JIS names of archives made on Windows) decoded from Shift-JIS.
QString DisplayName(const std::string& bytes);

// Fills a window's file list with the *.PED files of `folder` as PedFilesIn lists them: each
// entry shows its DisplayName and keeps the name's bytes (Qt::UserRole), by which it is run.
void FillFileList(QListWidget* list, const std::string& folder);

// The text of the box that tells how a run ended.
QString OutcomeMessage(const RunOutcome& outcome, const std::string& destination);
