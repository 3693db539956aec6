/*
 * Pairs one fixed parent's PED file with several files of the other side and hands the choice to
 * the main window, which does the run. The choice lives in Matings and Source, and each setter
 * changes its field together with the label that shows it. Paths are kept as file-name bytes and
 * turned into text only for labels and for Qt's folder dialog. The radio buttons, pickers and run
 * button all end in handlers that read or change those two fields.
 */
#include "app/desktop/mating_dialog.h"

#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/batch/ped_file_name.h"
#include "app/desktop/dir_dialog.h"
#include "app/desktop/main_dialog.h"
#include "app/desktop/ped_file_picker.h"
#include "app/desktop/window_look.h"
#include "platform/file_name_text.h"

namespace {

const char kDummyName[] = "Dummy";

QString Decode(const std::string& bytes) {
  return QFile::decodeName(QByteArray::fromStdString(bytes));
}

// Turns a path from Qt back into the bytes that Source holds, the reverse of Decode.
std::string Encode(const QString& text) { return QFile::encodeName(text).toStdString(); }

// A path as a label shows it: its control characters as symbols.
QString Shown(const std::string& bytes) { return QString::fromStdString(FileNameText(bytes)); }

QLabel* MakePathLabel(QWidget* parent, const char* id) {
  auto* label = new QLabel(parent);
  label->setObjectName(id);
  // The Ignored width keeps a long path from widening the window or raising its minimum size.
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // Plain text, so that a file name holding something like <b> is shown as it is and not taken for
  // markup.
  label->setTextFormat(Qt::PlainText);
  return label;
}

}  // namespace

// Source starts as a copy of the main window's folder, so a folder picked here leaves the main
// window's own unchanged. BuildControls must come before the calls that follow it, because they
// write to the widgets it creates.
CMatingDialog::CMatingDialog(CMainDialog& mainWindow)
    : QDialog(&mainWindow, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                               Qt::WindowCloseButtonHint),
      Source(mainWindow.Source),
      mainWindow_(mainWindow) {
  setObjectName("mating");
  setWindowTitle("配合検討");
  setWindowIcon(ProgramIcon());
  setFont(DialogFont());
  BuildControls();
  sourceLabel_->setText(Shown(Source));
  RefreshFileList();
  // Called by hand because the first setChecked ran before its signal was connected. Without this
  // the other side's box would open with no title.
  OnFixedRoleChanged();
}

void CMatingDialog::BuildControls() {
  // The units are worked out from the window's font, so the constructor sets that font before it
  // calls this.
  DialogUnits u(font());
  auto* fixed = new QGroupBox("固定する馬", this);
  fixedMare_ = new QRadioButton("繁殖牝馬", fixed);
  fixedMare_->setObjectName("fixedMare");
  fixedMare_->setChecked(true);
  fixedStallion_ = new QRadioButton("種牡馬", fixed);
  fixedStallion_->setObjectName("fixedStallion");
  auto* pickFixed = MakeButton(fixed, "pickFixed", "PEDﾌｧｲﾙ", u.Size(40, 10));
  fixedLabel_ = MakePathLabel(fixed, "fixedFile");
  auto* roleRow = new QHBoxLayout;
  roleRow->addWidget(fixedMare_);
  roleRow->addSpacing(u.X(10));
  roleRow->addWidget(fixedStallion_);
  roleRow->addStretch(1);
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(pickFixed);
  fileRow->addWidget(fixedLabel_, 1);
  auto* fixedBox = new QVBoxLayout(fixed);
  fixedBox->addLayout(roleRow);
  fixedBox->addLayout(fileRow);

  others_ = new QGroupBox(this);
  auto* pickSource = MakeButton(others_, "pickSource", "ディレクトリ", u.Size(40, 10));
  sourceLabel_ = MakePathLabel(others_, "sourceFolder");
  fileList_ = MakePedFileList(others_, "otherFiles", u.Size(255, 60), u.X(1));
  auto* sourceRow = new QHBoxLayout;
  sourceRow->addWidget(pickSource);
  sourceRow->addWidget(sourceLabel_, 1);
  auto* othersBox = new QVBoxLayout(others_);
  othersBox->addLayout(sourceRow);
  othersBox->addWidget(fileList_, 1);

  auto* note = new QLabel("出力先とオプションはメイン画面の設定を使います。", this);
  auto* run = MakeButton(this, "runMatings", "配合解析出力", u.Size(55, 15));
  auto* close = MakeButton(this, "close", "閉じる", u.Size(55, 15));
  auto* buttonRow = new QHBoxLayout;
  buttonRow->addStretch(1);
  buttonRow->addWidget(run);
  buttonRow->addSpacing(u.X(16));
  buttonRow->addWidget(close);
  buttonRow->addStretch(1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(u.X(5), u.Y(5), u.X(5), u.Y(5));
  layout->addWidget(fixed);
  layout->addWidget(others_, 1);
  layout->addWidget(note);
  layout->addLayout(buttonRow);

  // One connection serves both buttons: they share a parent and exclude each other, so checking
  // the stallion also toggles the mare off.
  connect(fixedMare_, &QRadioButton::toggled, this, &CMatingDialog::OnFixedRoleChanged);
  connect(pickFixed, &QPushButton::clicked, this, &CMatingDialog::OnSelectFixedParent);
  connect(pickSource, &QPushButton::clicked, this, &CMatingDialog::OnSelectSource);
  connect(run, &QPushButton::clicked, this, &CMatingDialog::OnRunMatings);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  // Resizable as the main window is; the file list takes what the window grows by.
  setSizeGripEnabled(true);
  resize(u.Size(275, 200).expandedTo(layout->minimumSize()));
}

// The other side's box names the horses it lists.
void CMatingDialog::OnFixedRoleChanged() {
  Matings.FixedIsSire = fixedStallion_->isChecked();
  others_->setTitle(Matings.FixedIsSire ? "繁殖牝馬 PEDﾌｧｲﾙ" : "種牡馬 PEDﾌｧｲﾙ");
}

// Opens in the folder of the parent already picked, or in Source when there is none yet. The
// earlier entry is selected again, so accepting at once keeps it. Accepting with nothing selected
// gives an empty path, and the earlier parent stays.
void CMatingDialog::OnSelectFixedParent() {
  std::string folder = Matings.FixedParent.empty() ? Source : FolderOfPath(Matings.FixedParent);
  CPedFilePicker picker(
      this, Matings.FixedIsSire ? "固定する種牡馬のPEDファイル" : "固定する繁殖牝馬のPEDファイル",
      folder, mainWindow_.RunModal);
  if (!Matings.FixedParent.empty()) picker.SelectEntry(NameOfPath(Matings.FixedParent));
  if (mainWindow_.RunModal(picker) != QDialog::Accepted) return;
  std::string path = picker.PickedPath();
  if (!path.empty()) SetFixedParent(path);
}

void CMatingDialog::SetFixedParent(const std::string& path) {
  Matings.FixedParent = path;
  fixedLabel_->setText(Shown(path));
}

void CMatingDialog::OnSelectSource() {
  CDirDialog picker(this, kDummyName, kPedFileFilter, Decode(Source));
  if (mainWindow_.RunModal(picker) != QDialog::Accepted || picker.selectedFiles().isEmpty()) {
    return;
  }
  // The dialog returns a path, of which only the folder is wanted.
  SetSource(FolderOfPath(Encode(picker.selectedFiles().first())));
}

// The list is refilled with the folder, because OnRunMatings passes Source and the selected names
// together and they must belong to each other.
void CMatingDialog::SetSource(const std::string& folder) {
  Source = folder;
  sourceLabel_->setText(Shown(Source));
  RefreshFileList();
}

void CMatingDialog::RefreshFileList() { FillFileList(fileList_, Source); }

// Gives the names in list order, whatever order they were selected in. They come from the item's
// data and not from its text, since the text is decoded for display and may differ from the bytes
// on disk.
std::vector<std::string> CMatingDialog::SelectedEntries() const {
  std::vector<std::string> entries;
  for (int row = 0; row < fileList_->count(); ++row) {
    QListWidgetItem* item = fileList_->item(row);
    if (item->isSelected()) entries.push_back(item->data(Qt::UserRole).toByteArray().toStdString());
  }
  return entries;
}

void CMatingDialog::ShowWarning(const QString& text) {
  QMessageBox box(QMessageBox::Warning, "エラーメッセージ", text, QMessageBox::Ok, this);
  // A separate window does not take its parent's font by itself.
  box.setFont(font());
  mainWindow_.RunModal(box);
}

// Checks the parent first, so when both choices are missing only the parent's warning appears. The
// window is not closed here, so another run can follow with other files.
void CMatingDialog::OnRunMatings() {
  if (Matings.FixedParent.empty()) {
    ShowWarning(Matings.FixedIsSire ? "固定する種牡馬のPEDファイルを指定してください。"
                                    : "固定する繁殖牝馬のPEDファイルを指定してください。");
    return;
  }
  std::vector<std::string> entries = SelectedEntries();
  if (entries.empty()) {
    ShowWarning("出力するデータを１件以上指定してください。");
    return;
  }
  mainWindow_.RunMatings(Matings, Source, std::move(entries));
}
