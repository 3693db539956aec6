/*
 * Drives the main window: the user picks folders, a register and a notebook, sets options and
 * starts runs in a modal progress window. Source, Destination, RegisterFile, NotesFile and Options
 * hold the state, and the controls display it. OnInitDialog fills both from the profile; the
 * pickers and the run call ReadControlsBack first, so that Options matches the screen. Picked
 * paths go to the profile at once, the options only when OnCancel closes the window. Child windows
 * open through RunModal, which a caller can replace, as the window tests do.
 */
#include "app/desktop/main_dialog.h"

#include <QDesktopServices>
#include <QUrl>

#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "app/batch/default_register.h"
#include "app/batch/outcome_text.h"
#include "app/batch/ped_file_name.h"
#include "app/batch/run_host.h"
#include "app/batch/stored_options.h"
#include "app/desktop/about_dialog.h"
#include "app/desktop/dir_dialog.h"
#include "app/desktop/elided_label.h"
#include "app/desktop/main_app.h"
#include "app/desktop/mating_dialog.h"
#include "app/desktop/progress_dialog.h"
#include "app/desktop/window_look.h"
#include "platform/codepage.h"
#include "platform/documents_folder.h"
#include "platform/file_error.h"
#include "platform/file_name_text.h"
#include "platform/profile.h"
#include "platform/visible_text.h"

namespace {

const char kCaptionInfo[] = "確認メッセージ";
const char kCaptionError[] = "エラーメッセージ";
const char kHtmlFilter[] = "HTMLファイル (*.html)";
// Stands in the name box of the folder pickers, so that the user can confirm a folder without
// choosing a file in it; only the folder part of the result is kept.
const char kDummyName[] = "Dummy";

// Decode and Encode convert between the byte paths of the fields and the QString paths Qt's
// dialogs use. For text on the screen DisplayName is used instead.
QString Decode(const std::string& bytes) {
  return QFile::decodeName(QByteArray::fromStdString(bytes));
}

std::string Encode(const QString& text) { return QFile::encodeName(text).toStdString(); }

// Restores the cursor however the run command ends.
class BusyCursor {
 public:
  BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
  // A copy would restore the cursor a second time and so remove an override set by someone else.
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

// The object name is the key by which findChild reaches the label, so changing an id breaks
// lookups such as those of the window tests.
ElidedLabel* MakeFolderLabel(QWidget* parent, const char* id) {
  auto* label = new ElidedLabel(parent);
  label->setObjectName(id);
  return label;
}

// One helper for radio buttons and check boxes. `parent` matters beyond ownership: radio buttons
// exclude each other only among siblings, so each group has to pass its own box.
template <typename Button>
Button* AddChoice(QWidget* parent, QHBoxLayout* row, const char* id, const QString& text,
                  int width) {
  auto* button = new Button(text, parent);
  button->setObjectName(id);
  button->setMinimumWidth(width);
  row->addWidget(button);
  return button;
}

}  // namespace

CMainDialog::CMainDialog(const CMainApp& app, Profile& profile, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      app_(app),
      profile_(profile) {
  setObjectName("102");
  setWindowTitle("I理論用馬血統解析支援ツール");
  setWindowIcon(ProgramIcon());
  // Set before BuildControls, which derives its sizes from font().
  setFont(DialogFont());
  BuildControls();

  // The platform has no window menu to extend: the About box sits in the window's context
  // menu and on F1.
  about_ = new QAction("ﾊﾞｰｼﾞｮﾝ情報 (&A)...", this);
  about_->setShortcut(QKeySequence(Qt::Key_F1));
  connect(about_, &QAction::triggered, this, [this] { OnSysCommand(kAboutCommand); });
  // Adding the action to the window makes its F1 shortcut work and also puts it into the context
  // menu, which ActionsContextMenu builds from the window's actions.
  addAction(about_);
  setContextMenuPolicy(Qt::ActionsContextMenu);
}

// Creates the controls, lays them out and connects them, but gives them no stored values; that is
// left to OnInitDialog. Qt's parent links own the widgets, so the member pointers are for access
// only.
void CMainDialog::BuildControls() {
  DialogUnits u(font());
  auto* source = new QGroupBox("お馬の親子W　PEDﾌｧｲﾙ", this);
  auto* pickSource = MakeButton(source, "1007", "ディレクトリ", u.Size(40, 10));
  sourceLabel_ = MakeFolderLabel(source, "1011");
  fileList_ = MakePedFileList(source, "1008", u.Size(255, 40), u.X(1));
  auto* sourceRow = new QHBoxLayout;
  sourceRow->addWidget(pickSource);
  sourceRow->addWidget(sourceLabel_, 1);
  auto* sourceBox = new QVBoxLayout(source);
  sourceBox->addLayout(sourceRow);
  sourceBox->addWidget(fileList_, 1);

  auto* output = new QGroupBox("出力 HTMLﾌｧｲﾙ", this);
  auto* pickDestination = MakeButton(output, "1010", "ディレクトリ", u.Size(40, 10));
  destinationLabel_ = MakeFolderLabel(output, "1012");
  auto* outputRow = new QHBoxLayout(output);
  outputRow->addWidget(pickDestination);
  outputRow->addWidget(destinationLabel_, 1);

  auto* registerBox = new QGroupBox("同血馬ファイル", this);
  auto* pickRegister = MakeButton(registerBox, "1030", "ファイル", u.Size(40, 10));
  registerLabel_ = MakeFolderLabel(registerBox, "1031");
  auto* registerRow = new QHBoxLayout(registerBox);
  registerRow->addWidget(pickRegister);
  registerRow->addWidget(registerLabel_, 1);

  auto* notesBox = new QGroupBox("注目馬の覚え書き", this);
  auto* pickNotes = MakeButton(notesBox, "1032", "ファイル", u.Size(40, 10));
  auto* noNotes = MakeButton(notesBox, "1034", "なし", u.Size(30, 10));
  notesLabel_ = MakeFolderLabel(notesBox, "1033");
  auto* notesRow = new QHBoxLayout(notesBox);
  notesRow->addWidget(pickNotes);
  notesRow->addWidget(noNotes);
  notesRow->addWidget(notesLabel_, 1);

  auto* options = new QGroupBox("オプション", this);
  // Radio buttons switch automatically among the buttons of their own group box.
  auto* format = new QGroupBox("HTML出力形式", options);
  auto* formatRow = new QHBoxLayout(format);
  plainHtml_ = AddChoice<QRadioButton>(format, formatRow, "1023", "標準ＨＴＭＬ", u.X(55));
  useCss_ = AddChoice<QRadioButton>(format, formatRow, "1020", "ＣＳＳを使用", u.X(55));
  useDhtml_ = AddChoice<QRadioButton>(format, formatRow, "1025", "DHTMLを使用", u.X(55));
  formatRow->addStretch(1);
  auto* pattern = new QGroupBox("出力パターン", options);
  auto* patternRow = new QHBoxLayout(pattern);
  // The index is the value kept in Options.OutPattern, 0 to 2; OnInitDialog and ReadPatternRadios
  // both depend on this order.
  patterns_[0] = AddChoice<QRadioButton>(pattern, patternRow, "1017", "パターン１", u.X(55));
  patterns_[1] = AddChoice<QRadioButton>(pattern, patternRow, "1018", "パターン２", u.X(55));
  patterns_[2] = AddChoice<QRadioButton>(pattern, patternRow, "1019", "パターン３", u.X(55));
  patternRow->addStretch(1);
  auto* checkRow = new QHBoxLayout;
  notEbCheck_ =
      AddChoice<QCheckBox>(options, checkRow, "1015", "同血馬抽出処理を行わない", u.X(115));
  noWrap_ = AddChoice<QCheckBox>(options, checkRow, "1022", "馬名の改行を行わない", u.X(92));
  checkRow->addStretch(1);
  auto* classicRow = new QHBoxLayout;
  classic_ = AddChoice<QCheckBox>(options, classicRow, "1026", "従来の形式で出力", u.X(115));
  classicRow->addStretch(1);
  auto* optionBox = new QVBoxLayout(options);
  optionBox->addWidget(format);
  optionBox->addWidget(pattern);
  optionBox->addLayout(checkRow);
  optionBox->addLayout(classicRow);

  auto* run = MakeButton(this, "1009", "I理論解析出力", u.Size(50, 15));
  run->setDefault(true);
  // Kept for keyPressEvent, which clicks this button when no push button has the focus.
  run_ = run;
  auto* matings = MakeButton(this, "planMatings", "配合検討...", u.Size(50, 15));
  auto* exit = MakeButton(this, "1016", "終了", u.Size(55, 15));
  auto* buttonRow = new QHBoxLayout;
  buttonRow->addStretch(1);
  buttonRow->addWidget(run);
  buttonRow->addSpacing(u.X(8));
  buttonRow->addWidget(matings);
  buttonRow->addSpacing(u.X(16));
  buttonRow->addWidget(exit);
  buttonRow->addStretch(1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(u.X(5), u.Y(5), u.X(5), u.Y(5));
  // The only row with a stretch factor, which is how added height reaches the file list inside it.
  layout->addWidget(source, 1);
  layout->addWidget(output);
  layout->addWidget(registerBox);
  layout->addWidget(notesBox);
  layout->addWidget(options);
  layout->addLayout(buttonRow);

  connect(pickDestination, &QPushButton::clicked, this, &CMainDialog::OnSelectDestination);
  connect(run, &QPushButton::clicked, this, &CMainDialog::OnRunAnalysis);
  connect(matings, &QPushButton::clicked, this, &CMainDialog::OnPlanMatings);
  connect(pickSource, &QPushButton::clicked, this, &CMainDialog::OnSelectSource);
  connect(pickRegister, &QPushButton::clicked, this, &CMainDialog::OnSelectRegister);
  connect(pickNotes, &QPushButton::clicked, this, &CMainDialog::OnSelectNotes);
  connect(noNotes, &QPushButton::clicked, this, &CMainDialog::OnNoNotes);
  // The exit button goes through OnCancel rather than straight to reject(), so that the options
  // are stored before the window closes.
  connect(exit, &QPushButton::clicked, this, &CMainDialog::OnCancel);

  // The template's size is the smallest; the file list takes what the window grows by.
  setSizeGripEnabled(true);
  // expandedTo takes the larger value of each dimension: 500 by 400 against a layout minimum of
  // 520 by 380 gives 520 by 400, so a wide font cannot squeeze the controls.
  setMinimumSize(u.Size(275, 233).expandedTo(layout->minimumSize()));
  resize(minimumSize());
}

// Initialisation is kept apart from the modal loop, so that a caller can prepare the window with
// OnInitDialog and never enter exec(), as the tests do.
int CMainDialog::DoModal() {
  OnInitDialog();
  return exec();
}

void CMainDialog::OnInitDialog() {
  DoDataExchange(false);

  Source = profile_.GetString("Directory", "Source");
  sourceLabel_->SetPath(DisplayName(Source));
  RefreshFileList();

  Destination = profile_.GetString("Directory", "Destination");
  // A new profile writes into the user's documents, never into the start folder.
  if (Destination.empty()) Destination = DefaultOutputFolder();
  destinationLabel_->SetPath(DisplayName(Destination));

  RegisterFile = profile_.GetString("Directory", "Register");
  // The default is used but not written to the profile here, so while the entry stays empty it is
  // worked out again at each start.
  if (RegisterFile.empty()) RegisterFile = DefaultRegisterFile(app_.StartFolder, UserDataFolder());
  registerLabel_->SetPath(DisplayName(RegisterFile));
  NotesFile = profile_.GetString("Directory", "Notes");
  notesLabel_->SetPath(NotesFile.empty() ? QString("なし") : DisplayName(NotesFile));

  // Has to come after RefreshFileList, whose ReadControlsBack overwrites Options with what the
  // controls show; read any earlier, the stored values would be lost before they reached the
  // controls.
  Options = ReadStoredOptions(profile_);
  notEbCheck_->setChecked(Options.NotEBCheck != 0);

  // Guards the array index. A stored value such as 3 checks no button in a new window, and
  // ReadPatternRadios then turns it into 0.
  if (Options.OutPattern >= 0 && Options.OutPattern <= 2) {
    patterns_[Options.OutPattern]->setChecked(true);
  }

  // Style sheets win when both are set.
  if (Options.UseCSS != 0) {
    // The radio buttons exclude each other, so if UseDHTML was set too, the next read-back makes
    // it 0.
    useCss_->setChecked(true);
  } else if (Options.UseDHTML != 0) {
    useDhtml_->setChecked(true);
  } else {
    plainHtml_->setChecked(true);
  }

  noWrap_->setChecked(Options.NOWRAP != 0);
  classic_->setChecked(Options.Classic != 0);
}

// The folder labels cannot be edited, so the fields stay their source in both directions.
void CMainDialog::DoDataExchange(bool saving) {
  // With `saving` the controls are copied into Options, otherwise the fields into the controls.
  // The output pattern is not handled in either direction; ReadPatternRadios and OnInitDialog do
  // that.
  if (saving) {
    Options.NotEBCheck = notEbCheck_->isChecked() ? 1 : 0;
    // Plain HTML has no field of its own: it is the state in which UseCSS and UseDHTML are both 0.
    Options.UseCSS = useCss_->isChecked() ? 1 : 0;
    Options.UseDHTML = useDhtml_->isChecked() ? 1 : 0;
    Options.NOWRAP = noWrap_->isChecked() ? 1 : 0;
    Options.Classic = classic_->isChecked() ? 1 : 0;
    return;
  }
  destinationLabel_->SetPath(DisplayName(Destination));
  sourceLabel_->SetPath(DisplayName(Source));
  notEbCheck_->setChecked(Options.NotEBCheck != 0);
  if (Options.UseCSS != 0) useCss_->setChecked(true);
  if (Options.UseDHTML != 0) useDhtml_->setChecked(true);
  noWrap_->setChecked(Options.NOWRAP != 0);
  classic_->setChecked(Options.Classic != 0);
}

void CMainDialog::ReadPatternRadios() {
  // Stays in force when no button is checked, so a run gets a pattern from 0 to 2 in every case.
  Options.OutPattern = 0;
  for (int i = 0; i < 3; ++i) {
    if (patterns_[i]->isChecked()) {
      Options.OutPattern = i;
      return;
    }
  }
}

// Call this before using Options: a changed check box or radio button has no effect on the fields
// until then.
void CMainDialog::ReadControlsBack() {
  DoDataExchange(true);
  ReadPatternRadios();
}

// Stores one path under `key`, for the register and the notebook as well as the folders. A write
// failure is caught here, so the choice still holds while the window is open.
void CMainDialog::WriteFolder(const char* key, const std::string& folder) {
  try {
    profile_.WriteString("Directory", key, folder);
  } catch (const FileError& error) {
    ProfileNotWritten(error);
  }
}

// The settings are a convenience: the work goes on, but the user learns once that the
// choices will not be remembered.
void CMainDialog::ProfileNotWritten(const FileError& error) {
  if (profileFailureShown_) return;
  // Set before the box opens, so that a further failure while it is on the screen does not open
  // another.
  profileFailureShown_ = true;
  std::string cause =
      FailureCause(KindOfFileError(error), error.what(), Messages(Language::Japanese));
  ShowMessage(QMessageBox::Warning, kCaptionError,
              "設定を保存できません。次回の起動では今の設定が使われません。\n" +
                  Decode(profile_.Path()) + "（" + QString::fromStdString(cause) + "）");
}

// A relative XDG_DATA_HOME is ignored, as the XDG rules demand. "/data" gives "/data/corvane/";
// without the variable, a HOME of "/home/u" gives "/home/u/.local/share/corvane/". Nothing is
// created here; PrepareRun makes the register's folder.
std::string UserDataFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  std::string folder;
  if (data != nullptr && data[0] == '/') {
    folder = data;
  } else {
    const char* home = std::getenv("HOME");
    folder = std::string(home != nullptr ? home : "") + "/.local/share";
  }
  return WithTrailingSlash(folder) + "corvane/";
}

// For display only. Paths that are opened or stored must come from the byte strings, not from this
// text.
QString DisplayName(const std::string& bytes) {
  return QString::fromStdString(FileNameText(bytes));
}

void FillFileList(QListWidget* list, const std::string& folder) {
  list->clear();
  for (const std::string& name : PedFilesIn(folder)) {
    auto* item = new QListWidgetItem(DisplayName(name), list);
    // The entry's text is made for the eye, so the exact bytes of the name travel with it;
    // EntryText returns them.
    item->setData(Qt::UserRole, QByteArray::fromStdString(name));
  }
}

void CMainDialog::OnSelectSource() {
  ReadControlsBack();
  CDirDialog picker(this, kDummyName, kPedFileFilter, Decode(Source));
  // Leaving the picker without a choice keeps the old folder, the list and the profile as they
  // are.
  if (RunModal(picker) != QDialog::Accepted || picker.selectedFiles().isEmpty()) return;
  std::string path = Encode(picker.selectedFiles().first());
  // A pick of "/peds/a.ped" makes "/peds/" the source and, once the list is filled, "a.ped" the
  // name to select.
  Source = FolderOfPath(path);
  sourceLabel_->SetPath(DisplayName(Source));
  WriteFolder("Source", Source);
  RefreshFileList();
  // Must follow RefreshFileList, which clears the list and any selection with it.
  SelectEntryStartingWith(DisplayName(NameOfPath(path)));
}

// The picked file's entry becomes the selection and is scrolled into view; a name that
// begins no entry, such as "Dummy", leaves the list without a selection.
void CMainDialog::SelectEntryStartingWith(const QString& name) {
  for (int row = 0; row < fileList_->count(); ++row) {
    QListWidgetItem* item = fileList_->item(row);
    // Every text starts with an empty string, so without the first test an empty name would select
    // the first row. Otherwise the first entry that matches, in any letter case, is taken.
    if (!name.isEmpty() && item->text().startsWith(name, Qt::CaseInsensitive)) {
      fileList_->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
      fileList_->scrollToItem(item);
      return;
    }
  }
}

void CMainDialog::OnSelectDestination() {
  ReadControlsBack();
  COutputDialog picker(this, kDummyName, kHtmlFilter, Decode(Destination));
  if (RunModal(picker) != QDialog::Accepted || picker.selectedFiles().isEmpty()) return;
  // The file name is dropped: whatever was typed or picked, only its folder becomes the
  // destination.
  Destination = FolderOfPath(Encode(picker.selectedFiles().first()));
  destinationLabel_->SetPath(DisplayName(Destination));
  WriteFolder("Destination", Destination);
}

void CMainDialog::OnSelectRegister() {
  ReadControlsBack();
  // Unlike the folder pickers, this one keeps the whole path. The dialog opens in the present
  // register's folder with the usual name filled in, whatever the present file is called.
  COutputDialog picker(this, "EqualData.dat", "同血馬ファイル (*.dat)",
                       Decode(FolderOfPath(RegisterFile)));
  // The register is read and replaced by the run; choosing an existing one asks nothing.
  picker.setOption(QFileDialog::DontConfirmOverwrite);
  if (RunModal(picker) != QDialog::Accepted || picker.selectedFiles().isEmpty()) return;
  RegisterFile = Encode(picker.selectedFiles().first());
  registerLabel_->SetPath(DisplayName(RegisterFile));
  WriteFolder("Register", RegisterFile);
}

// The notebook is only read by a run, never written.
void CMainDialog::OnSelectNotes() {
  ReadControlsBack();
  QFileDialog picker(this, "注目馬の覚え書き", Decode(FolderOfPath(NotesFile)),
                     "テキストファイル (*.txt);;すべてのファイル (*)");
  // Here the file itself counts, so it has to exist; the other pickers accept any name.
  picker.setFileMode(QFileDialog::ExistingFile);
  picker.setAcceptMode(QFileDialog::AcceptOpen);
  if (RunModal(picker) != QDialog::Accepted || picker.selectedFiles().isEmpty()) return;
  NotesFile = Encode(picker.selectedFiles().first());
  notesLabel_->SetPath(DisplayName(NotesFile));
  WriteFolder("Notes", NotesFile);
}

void CMainDialog::OnNoNotes() {
  // An empty path is the mark for no notebook. It is stored as such, so OnInitDialog shows "なし"
  // again at the next start, and PrepareRun skips its notebook check.
  NotesFile.clear();
  notesLabel_->SetPath("なし");
  WriteFolder("Notes", NotesFile);
}

// The folder is read as bytes, so that names that are not UTF-8 are listed and run too.
void CMainDialog::RefreshFileList() {
  ReadControlsBack();
  FillFileList(fileList_, Source);
}

// `row` must be a row of the list, from 0 to count() - 1; for others item() returns null, which is
// dereferenced here.
std::string CMainDialog::EntryText(int row) const {
  return fileList_->item(row)->data(Qt::UserRole).toByteArray().toStdString();
}

// Walking the rows yields them in list order, not in the order in which the user clicked them.
std::vector<int> CMainDialog::SelectedRows() const {
  std::vector<int> rows;
  for (int row = 0; row < fileList_->count(); ++row) {
    if (fileList_->item(row)->isSelected()) rows.push_back(row);
  }
  return rows;
}

// Goes through RunModal like the other windows, so that a replaced RunModal sees the messages too.
// It returns once the box is closed.
void CMainDialog::ShowMessage(QMessageBox::Icon icon, const QString& caption, const QString& text) {
  QMessageBox box(icon, caption, text, QMessageBox::Ok, this);
  box.setFont(font());
  RunModal(box);
}

void CMainDialog::OnRunAnalysis() {
  if (SelectedRows().empty()) {
    ShowMessage(QMessageBox::Warning, kCaptionError, "出力するデータを１件以上指定してください。");
    return;
  }
  // Created after the selection check, so that the message above appears under the normal cursor;
  // every return below restores it.
  BusyCursor busy;
  if (!PrepareRun()) return;
  // The progress window is given this window, so PrepareRun must have brought the fields up to
  // date by now. Its outcome is read after the modal call, while the object still exists.
  CProgressDialog progress(*this, app_.StartFolder);
  RunModal(progress);
  ReportOutcome(progress.Outcome());
}

// A missing output folder is created, as the command line does.
bool CMainDialog::CreateDestination() {
  // An empty destination needs no folder made; ReportOutcome treats it as ".", the current folder.
  if (Destination.empty()) return true;
  std::error_code error;
  std::filesystem::create_directories(Destination, error);
  // The return value of create_directories is no test, as it is false for a folder that was
  // already there. Success means no error and a folder at that path.
  if (!error && std::filesystem::is_directory(Destination, error)) return true;
  Messages japanese(Language::Japanese);
  // Without an error code something other than a folder stands at the path, so a fixed reason is
  // given in place of the system's message.
  std::string reason =
      std::string(japanese.Translate(error ? error.message() : "the path names no file"));
  ShowMessage(
      QMessageBox::Warning, kCaptionError,
      QString::fromStdString(FillIn(japanese.Translate("cannot create the output folder %1: %2"),
                                    {FileNameText(Destination), reason})));
  return false;
}

// The controls read back and the folders the run writes into made where they are missing.
bool CMainDialog::PrepareRun() {
  // First, because the check below needs the present state of the classic box. That check in turn
  // precedes the folders, so a refused combination creates nothing.
  ReadControlsBack();
  // The classic reports show nothing of a notebook.
  if (!NotesFile.empty() && Options.Classic != 0) {
    ShowMessage(QMessageBox::Warning, kCaptionError,
                "注目馬の覚え書きは「従来の形式で出力」と同時には使えません。");
    return false;
  }
  if (!CreateDestination()) return false;
  // The user's data folder may not be there yet; a folder that cannot be made is the
  // register's failure, which the run reports.
  std::error_code ignored;
  std::filesystem::create_directories(FolderOfPath(RegisterFile), ignored);
  return true;
}

void CMainDialog::OnPlanMatings() {
  // The planner is handed this window, so Options has to match the controls before it opens.
  ReadControlsBack();
  CMatingDialog planner(*this);
  RunModal(planner);
}

// Follows the steps of OnRunAnalysis, but the folder and the entries come from the caller instead
// of the file list, so no selection is demanded here. `entries` is taken by value and moved on
// into the progress window.
void CMainDialog::RunMatings(const MatingSettings& matings, const std::string& source,
                             std::vector<std::string> entries) {
  BusyCursor busy;
  if (!PrepareRun()) return;
  CProgressDialog progress(*this, app_.StartFolder, matings, source, std::move(entries));
  RunModal(progress);
  ReportOutcome(progress.Outcome());
}

// The box names the reports' folder, and a button opens it in the file manager.
void CMainDialog::ReportOutcome(const RunOutcome& outcome) {
  // A cancelled run does not count as failed by itself, but listed failures turn the box into a
  // warning even when the run was completed or cancelled.
  bool failed = outcome.Value != RunOutcome::Completed && outcome.Value != RunOutcome::Cancelled;
  failed = failed || !outcome.Failures.empty();
  QMessageBox box(failed ? QMessageBox::Warning : QMessageBox::NoIcon,
                  failed ? kCaptionError : kCaptionInfo, OutcomeMessage(outcome, Destination),
                  QMessageBox::Ok, this);
  box.setFont(font());
  QPushButton* open = nullptr;
  // Other outcomes, such as a cancelled run, get only the OK button, and `open` stays null.
  if (outcome.Value == RunOutcome::Completed || outcome.Value == RunOutcome::Failed) {
    open = box.addButton("フォルダーを開く", QMessageBox::ActionRole);
    open->setObjectName("openFolder");
  }
  RunModal(box);
  // The null test is needed because clickedButton() is null as well when no button was pressed,
  // and the two would then compare equal.
  if (open != nullptr && box.clickedButton() == open) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(Decode(Destination.empty() ? "." : Destination)));
  }
}

QString OutcomeMessage(const RunOutcome& outcome, const std::string& destination) {
  return QString::fromStdString(ClosingText(outcome, destination, Messages(Language::Japanese)));
}

void CMainDialog::OnSysCommand(int command) {
  // The mask clears the low four bits, so 0x0012 is taken as 0x0010; kAboutCommand can match only
  // if its own low four bits are zero.
  if ((command & 0xFFF0) != kAboutCommand) return;
  CAboutDialog about(this);
  RunModal(about);
}

void CMainDialog::OnCancel() {
  // The options reach the profile only here, so they have to be read from the controls before
  // WriteOptions. The picked paths were stored when they were chosen.
  ReadControlsBack();
  WriteOptions();
  QDialog::reject();
}

void CMainDialog::WriteOptions() {
  try {
    StoreOptions(profile_, Options);
  } catch (const FileError& error) {
    // Closing never fails because the settings cannot be kept.
    ProfileNotWritten(error);
  }
}

// The accept command starts the run; the window stays open.
void CMainDialog::OnOK() { OnRunAnalysis(); }

// Enter presses the push button that has the focus, else the run button.
void CMainDialog::keyPressEvent(QKeyEvent* event) {
  bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // The Enter key of the number pad arrives with KeypadModifier, so both forms count as plain.
  // Combinations such as Ctrl+Enter go to QDialog.
  bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
  if (!enter || !plain) {
    QDialog::keyPressEvent(event);
    return;
  }
  // The cast gives null for a check box, a radio button, the list or no focus at all, and Enter
  // then starts the run.
  if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
    button->click();
  } else {
    run_->click();
  }
}
