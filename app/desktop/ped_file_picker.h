// The picker of one PED file, such as the fixed parent of a run of matings: a folder and its
// PED files, listed as the main window lists them, so that a name that is not UTF-8 (the
// Shift-JIS names of a Japanese system) is shown decoded and picked by its bytes.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

class QLabel;
class QListWidget;

class CPedFilePicker : public QDialog {
  Q_OBJECT

 public:
  // `folder` is a folder text: empty for the current folder, else ending with "/". The folder
  // picker of its button runs through `runModal`, as the main window's modal windows do.
  CPedFilePicker(QWidget* parent, const QString& title, const std::string& folder,
                 std::function<int(QDialog&)> runModal);

  void SetFolder(const std::string& folder);
  void OnSelectFolder();
  // Selects the entry whose bytes are `name`, if the folder has it.
  void SelectEntry(const std::string& name);
  // The folder text followed by the selected entry's bytes; empty when none is selected.
  std::string PickedPath() const;

  QListWidget* FileList() const { return fileList_; }
  const std::string& Folder() const { return folder_; }

 private:
  std::string folder_;
  std::function<int(QDialog&)> runModal_;
  QLabel* folderLabel_ = nullptr;
  QListWidget* fileList_ = nullptr;
};
