#include "app/desktop/dir_dialog.h"

namespace {

// Both pickers are Qt's own dialog, the same on every desktop, so that tests can drive it.
void SetUpPicker(QFileDialog& dialog, QFileDialog::AcceptMode mode, const QString& initialName,
                 const QString& filter, const QString& initialFolder) {
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(mode);
  // Any name is accepted, whether it exists or not: only its folder counts.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(filter);
  if (!initialFolder.isEmpty()) dialog.setDirectory(initialFolder);
  dialog.selectFile(initialName);
}

}  // namespace

CDirDialog::CDirDialog(QWidget* parent, const QString& initialName, const QString& filter,
                       const QString& initialFolder)
    : QFileDialog(parent) {
  SetUpPicker(*this, AcceptOpen, initialName, filter, initialFolder);
}

COutputDialog::COutputDialog(QWidget* parent, const QString& initialName, const QString& filter,
                             const QString& initialFolder)
    : QFileDialog(parent) {
  SetUpPicker(*this, AcceptSave, initialName, filter, initialFolder);
}

std::string FolderOfPath(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOfPath(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
