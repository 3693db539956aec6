// The main window: source folder and its PED files, output folder, options, run command.
#pragma once

#include <QDialog>
#include <QMessageBox>
#include <functional>
#include <string>
#include <vector>

#include "report/run_options.h"

class CMainApp;
class Profile;
class QAction;
class QCheckBox;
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
  virtual void RefreshFileList();
  void OnRunAnalysis();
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
  void ReportOutcome(const RunOutcome& outcome);
  bool CreateDestination();
  void WriteFolder(const char* key, const std::string& folder);
  void SelectEntryStartingWith(const QString& name);

  const CMainApp& app_;
  Profile& profile_;
  QListWidget* fileList_ = nullptr;
  QLabel* sourceLabel_ = nullptr;
  QLabel* destinationLabel_ = nullptr;
  QRadioButton* plainHtml_ = nullptr;
  QRadioButton* useCss_ = nullptr;
  QRadioButton* useDhtml_ = nullptr;
  QRadioButton* patterns_[3] = {};
  QCheckBox* notEbCheck_ = nullptr;
  QCheckBox* noWrap_ = nullptr;
  QAction* about_ = nullptr;
};

// The text of the box that tells how a run ended.
QString OutcomeMessage(const RunOutcome& outcome);
