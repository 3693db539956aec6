/*
 * Shows the PED files of one folder and gives the chosen file's path as bytes. The constructor and
 * the folder button both go through SetFolder, which keeps the folder text, its label and the list
 * in step. Rows show readable names and carry the file's bytes as item data, which SelectEntry
 * compares and PickedPath returns. The caller runs the dialog and asks for the path once it is
 * accepted.
 */
#include "app/desktop/ped_file_picker.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "app/desktop/dir_dialog.h"
#include "app/desktop/main_dialog.h"
#include "app/desktop/window_look.h"

CPedFilePicker::CPedFilePicker(QWidget* parent, const QString& title, const std::string& folder,
                               std::function<int(QDialog&)> runModal)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      runModal_(std::move(runModal)) {
  setObjectName("pedFilePicker");
  setWindowTitle(title);
  setFont(DialogFont());
  DialogUnits u(font());
  auto* pickFolder = MakeButton(this, "pickFolder", "ディレクトリ", u.Size(40, 10));
  folderLabel_ = new QLabel(this);
  folderLabel_->setObjectName("folder");
  folderLabel_->setTextFormat(Qt::PlainText);
  folderLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  fileList_ = MakePedFileList(this, "files", u.Size(200, 80), u.X(1));
  // PickedPath reads only the first selected item, so no more than one may be selected.
  fileList_->setSelectionMode(QAbstractItemView::SingleSelection);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Cancel)->setText("ｷｬﾝｾﾙ");

  auto* folderRow = new QHBoxLayout;
  folderRow->addWidget(pickFolder);
  folderRow->addWidget(folderLabel_, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(folderRow);
  layout->addWidget(fileList_, 1);
  layout->addWidget(buttons);

  connect(pickFolder, &QPushButton::clicked, this, &CPedFilePicker::OnSelectFolder);
  connect(fileList_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Comes last because it fills the label and list made above.
  SetFolder(folder);
}

void CPedFilePicker::SetFolder(const std::string& folder) {
  folder_ = folder;
  folderLabel_->setText(DisplayName(folder_));
  FillFileList(fileList_, folder_);
}

void CPedFilePicker::OnSelectFolder() {
  CDirDialog picker(this, "Dummy", "お馬の親子血統ファイル (*.PED)",
                    QFile::decodeName(QByteArray::fromStdString(folder_)));
  // Cancelling leaves the folder and its list as they were.
  if (runModal_(picker) != QDialog::Accepted || picker.selectedFiles().isEmpty()) return;
  SetFolder(FolderOfPath(QFile::encodeName(picker.selectedFiles().first()).toStdString()));
}

// The match is exact, so "gamma.PED" does not find "gamma.ped". With no match the selection stays
// as it is.
void CPedFilePicker::SelectEntry(const std::string& name) {
  for (int row = 0; row < fileList_->count(); ++row) {
    QListWidgetItem* item = fileList_->item(row);
    if (item->data(Qt::UserRole).toByteArray().toStdString() == name) {
      fileList_->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
      return;
    }
  }
}

// Joins without a separator: "peds/" and "Alpha.PED" give "peds/Alpha.PED", and an empty folder
// gives the bare name. OK can be pressed with nothing selected, so callers must expect an empty
// result.
std::string CPedFilePicker::PickedPath() const {
  QList<QListWidgetItem*> selected = fileList_->selectedItems();
  if (selected.isEmpty()) return "";
  return folder_ + selected.first()->data(Qt::UserRole).toByteArray().toStdString();
}
