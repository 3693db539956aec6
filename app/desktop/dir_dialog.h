// The source folder picker: the ordinary file dialog, in which the user moves into a folder
// and confirms whatever name stands in the name box.
#pragma once

#include <QFileDialog>

class CDirDialog : public QFileDialog {
  Q_OBJECT

 public:
  // `initialFolder` empty: the dialog opens in the process's current folder.
  CDirDialog(QWidget* parent, const QString& initialName, const QString& filter,
             const QString& initialFolder);
};

// The output folder picker: a save dialog, which asks before a picked file would be
// overwritten although the program only takes its folder.
class COutputDialog : public QFileDialog {
  Q_OBJECT

 public:
  COutputDialog(QWidget* parent, const QString& initialName, const QString& filter,
                const QString& initialFolder);
};

// The folder part of a picked path, up to and including its last "/"; empty when it has none.
std::string FolderOfPath(const std::string& path);
// The name after the folder part.
std::string NameOfPath(const std::string& path);
