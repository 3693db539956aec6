#include "app/desktop/progress_dialog.h"

#include <unistd.h>

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "app/desktop/main_dialog.h"
#include "app/desktop/window_look.h"

namespace {

BatchSettings SettingsFor(const CMainDialog& mainWindow, std::string startFolder) {
  BatchSettings settings;
  settings.Source = mainWindow.Source;
  settings.Destination = mainWindow.Destination;
  settings.StartFolder = std::move(startFolder);
  settings.Options = &mainWindow.Options;
  return settings;
}

}  // namespace

CProgressDialog::CProgressDialog(const CMainDialog& mainWindow, std::string startFolder)
    // A caption but no close box: the run ends by itself or through the cancel button.
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      mainWindow_(mainWindow),
      selectedRows_(mainWindow.SelectedRows()),
      run_(std::make_unique<BatchRun>(*this, SettingsFor(mainWindow, std::move(startFolder)))) {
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
  layout->addWidget(progress_);
  layout->addWidget(cancel, 0, Qt::AlignHCenter);
  setFixedSize(u.Size(215, 92).expandedTo(layout->minimumSize()));
}

CProgressDialog::~CProgressDialog() = default;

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
  run_->OnInitDialog();
}

void CProgressDialog::OnTimer(int id) {
  if (ended_ || inTick_) return;
  inTick_ = true;
  run_->OnTimer(id);
  inTick_ = false;
  if (!ended_) emit TickHandled(id);
  if (cancelPending_ && !ended_) run_->OnCancel();
  CloseIfEnded();
}

// A cancel that arrives inside a tick waits until the tick has returned.
void CProgressDialog::OnCancel() {
  if (ended_) return;
  if (inTick_) {
    cancelPending_ = true;
    return;
  }
  run_->OnCancel();
  CloseIfEnded();
}

void CProgressDialog::CloseIfEnded() {
  if (ended_) done(outcome_.Value);
}

void CProgressDialog::StartTick(int id, int periodMs) {
  QTimer*& timer = ticks_[id];
  if (timer == nullptr) {
    timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this, id] { OnTimer(id); });
  }
  timer->start(periodMs);
}

void CProgressDialog::StopTick(int id) {
  auto tick = ticks_.find(id);
  if (tick != ticks_.end()) tick->second->stop();
}

void CProgressDialog::SetProgressRange(int maximum) {
  progress_->setRange(0, maximum);
  progress_->setValue(0);
}

void CProgressDialog::StepProgress() { progress_->setValue(progress_->value() + 1); }

void CProgressDialog::SetStatusText(const std::string& utf8) {
  status_->setText(QString::fromStdString(utf8));
}

int CProgressDialog::SelectedCount() const { return static_cast<int>(selectedRows_.size()); }

int CProgressDialog::NextSelected(int afterIndex) const {
  auto next = std::upper_bound(selectedRows_.begin(), selectedRows_.end(), afterIndex);
  return next == selectedRows_.end() ? -1 : *next;
}

std::string CProgressDialog::EntryText(int index) const { return mainWindow_.EntryText(index); }

// Takes effect when the run's current call returns: OnTimer and OnCancel close the window.
void CProgressDialog::EndRun(const RunOutcome& outcome) {
  outcome_ = outcome;
  ended_ = true;
  for (auto& [id, timer] : ticks_) timer->stop();
}

// A folder that has gone leaves the current folder where it was; the run has nothing to add.
void CProgressDialog::SetCurrentFolder(const std::string& folder) {
  if (folder.empty() || ::chdir(folder.c_str()) == 0) return;
}
