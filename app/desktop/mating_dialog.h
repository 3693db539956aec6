// The mating window: one mare (or one stallion) against several PED files of the other side,
// from a folder of their own, run with the main window's output folder and options.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "app/batch/mating_plan.h"

class CMainDialog;
class QGroupBox;
class QLabel;
class QListWidget;
class QRadioButton;

class CMatingDialog : public QDialog {
  Q_OBJECT

 public:
  // Its modal windows (pickers, message boxes, the run) go through the main window's RunModal.
  explicit CMatingDialog(CMainDialog& mainWindow);

  // The fixed parent's file (empty until one is picked) and its role.
  MatingSettings Matings;
  // The folder of the other side's files: empty for the current folder, else ending with "/".
  std::string Source;

  void OnSelectFixedParent();
  void OnSelectSource();
  // What the pickers set: a PED file, or a folder text.
  void SetFixedParent(const std::string& path);
  void SetSource(const std::string& folder);
  void OnFixedRoleChanged();
  void RefreshFileList();
  void OnRunMatings();

  QListWidget* FileList() const { return fileList_; }
  std::vector<std::string> SelectedEntries() const;

 private:
  void BuildControls();
  void ShowWarning(const QString& text);

  CMainDialog& mainWindow_;
  QRadioButton* fixedMare_ = nullptr;
  QRadioButton* fixedStallion_ = nullptr;
  QLabel* fixedLabel_ = nullptr;
  QGroupBox* others_ = nullptr;
  QLabel* sourceLabel_ = nullptr;
  QListWidget* fileList_ = nullptr;
};
