#include "app/desktop/progress_dialog.h"

#include <unistd.h>

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

#include "analysis/corvane_analyze.h"
#include "app/desktop/main_dialog.h"
#include "app/desktop/window_look.h"

namespace {

BatchSettings SettingsFor(const CMainDialog& mainWindow, std::string startFolder) {
  BatchSettings settings;
  settings.Source = mainWindow.Source;
  settings.Destination = mainWindow.Destination;
  settings.StartFolder = std::move(startFolder);
  settings.RegisterFile = mainWindow.RegisterFile;
  settings.NotesFile = mainWindow.NotesFile;
  settings.Options = &mainWindow.Options;
  return settings;
}

std::vector<std::string> SelectedEntries(const CMainDialog& mainWindow) {
  std::vector<std::string> entries;
  for (int row : mainWindow.SelectedRows()) entries.push_back(mainWindow.EntryText(row));
  return entries;
}

// Often enough for the eye, seldom enough to cost the run nothing.
constexpr int kShowEveryMs = 40;

}  // namespace

CProgressDialog::CProgressDialog(const CMainDialog& mainWindow, std::string startFolder)
    : CProgressDialog(SettingsFor(mainWindow, std::move(startFolder)),
                      SelectedEntries(mainWindow)) {}

CProgressDialog::CProgressDialog(const CMainDialog& mainWindow, std::string startFolder,
                                 MatingSettings matings, std::string source,
                                 std::vector<std::string> entries)
    : CProgressDialog(
          [&] {
            BatchSettings settings = SettingsFor(mainWindow, std::move(startFolder));
            settings.Source = std::move(source);
            settings.Matings = std::move(matings);
            return settings;
          }(),
          std::move(entries)) {}

CProgressDialog::CProgressDialog(BatchSettings settings, std::vector<std::string> entries)
    // A caption but no close box: the run ends by itself or through the cancel button.
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      settings_(std::move(settings)),
      entries_(std::move(entries)) {
  setObjectName("130");
  setWindowTitle("実行中");
  setFont(DialogFont());
  // Without a parent the window is application modal, so the main window stays disabled.
  setWindowModality(Qt::ApplicationModal);
  DialogUnits u(font());

  status_ = new QLabel(this);
  status_->setObjectName("1014");
  status_->setTextFormat(Qt::PlainText);
  status_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  status_->setFixedHeight(u.Y(20));
  status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  count_ = new QLabel(this);
  count_->setObjectName("count");
  count_->setTextFormat(Qt::PlainText);
  count_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  progress_ = new QProgressBar(this);
  progress_->setObjectName("1013");
  progress_->setTextVisible(false);
  progress_->setRange(0, 100);
  progress_->setValue(0);
  progress_->setFixedHeight(u.Y(20));
  auto* cancel = new QPushButton("ｷｬﾝｾﾙ", this);
  cancel->setObjectName("2");
  cancel->setAutoDefault(false);
  cancel->setMinimumSize(u.Size(50, 14));
  connect(cancel, &QPushButton::clicked, this, &CProgressDialog::OnCancel);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(u.X(5), u.Y(15), u.X(5), u.Y(6));
  layout->setSpacing(u.Y(8));
  auto* statusRow = new QHBoxLayout;
  statusRow->setContentsMargins(u.X(10), 0, u.X(10), 0);
  statusRow->addWidget(status_);
  layout->addLayout(statusRow);
  auto* countRow = new QHBoxLayout;
  countRow->setContentsMargins(u.X(10), 0, u.X(10), 0);
  countRow->addWidget(count_);
  layout->addLayout(countRow);
  layout->addWidget(progress_);
  layout->addWidget(cancel, 0, Qt::AlignHCenter);
  setFixedSize(u.Size(215, 104).expandedTo(layout->minimumSize()));
}

CProgressDialog::~CProgressDialog() {
  cancel_ = true;
  JoinRun();
}

// The run starts when the window first shows, as a dialog initialises when it is created.
void CProgressDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (initialised_) return;
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
  OnInitDialog();
}

void CProgressDialog::OnInitDialog() {
  initialised_ = true;
  run_ = std::thread([this] {
    RunBatch(settings_, *this, cancel_);
    // After every call the run has handed over, so the outcome is in place when it arrives.
    QMetaObject::invokeMethod(this, &CProgressDialog::RunFinished, Qt::QueuedConnection);
  });
}

void CProgressDialog::OnCancel() { cancel_ = true; }

void CProgressDialog::RunFinished() {
  JoinRun();
  ShowPending();
  done(outcome_.Value);
}

void CProgressDialog::JoinRun() {
  if (run_.joinable()) run_.join();
}

void CProgressDialog::SetProgressRange(int maximum) { shown_.SetRange(maximum); }

void CProgressDialog::StepProgress() { shown_.Step(); }

void CProgressDialog::SetStatusText(const std::string& utf8) { shown_.SetStatus(utf8); }

// On the run's thread: the window's thread waits a moment, so that one showing takes what
// the run changes in that time.
void CProgressDialog::AskToBeShown() {
  QMetaObject::invokeMethod(
      this, [this] { QTimer::singleShot(kShowEveryMs, this, &CProgressDialog::ShowPending); },
      Qt::QueuedConnection);
}

void CProgressDialog::ShowPendingChanges() { ShowPending(); }

void CProgressDialog::ShowPending() {
  ShownProgress::Changes shown = shown_.Take();
  if (shown.Maximum) ShowProgressRange(*shown.Maximum);
  if (shown.Steps > 0) progress_->setValue(progress_->value() + shown.Steps);
  if (shown.Status) ShowStatus(*shown.Status);
  if (shown.Count) count_->setText(QString::fromStdString(*shown.Count));
}

int CProgressDialog::SelectedCount() const { return static_cast<int>(entries_.size()); }

int CProgressDialog::NextSelected(int afterIndex) const {
  int next = afterIndex + 1;
  return next < SelectedCount() ? next : -1;
}

std::string CProgressDialog::EntryText(int index) const { return entries_.at(index); }

void CProgressDialog::UnitBegins(const RunUnit& unit) { shown_.UnitBegins(unit); }

void CProgressDialog::UnitEnds(const RunUnit& unit) { emit UnitHandled(unit.Stage, unit.File); }

void CProgressDialog::EndRun(const RunOutcome& outcome) {
  QMetaObject::invokeMethod(
      this, [this, outcome] { outcome_ = outcome; }, Qt::QueuedConnection);
}

// A folder that has gone leaves the current folder where it was; the run has nothing to add.
// The current folder belongs to the process, so this is done at once, on the run's thread.
void CProgressDialog::SetCurrentFolder(const std::string& folder) {
  if (folder.empty() || ::chdir(folder.c_str()) == 0) return;
}

void CProgressDialog::ShowProgressRange(int maximum) {
  progress_->setRange(0, maximum);
  progress_->setValue(0);
}

void CProgressDialog::ShowCount(const std::string& count) {
  count_->setText(QString::fromStdString(count));
}

void CProgressDialog::ShowStep() { progress_->setValue(progress_->value() + 1); }

void CProgressDialog::ShowStatus(const std::string& utf8) {
  status_->setText(QString::fromStdString(utf8));
}
