/*
 * Runs a batch on a worker thread while a modal dialog shows how far it is. The worker's progress
 * calls go into shown_, whose callback posts kShowPending; the window's thread then waits for a
 * short timer and draws what has gathered. Cancelling sets an atomic flag that RunBatch is given.
 * When the batch returns, kRunFinished makes the window join the thread, draw the last changes and
 * close, and DoModal hands back outcome_.
 */
#include "app/windows/progress_window.h"

#include <commctrl.h>

#include <utility>

#include "analysis/corvane_analyze.h"
#include "app/windows/resource.h"
#include "platform/file_system.h"
#include "platform/wide_text_windows.h"

namespace {

// Counted from WM_APP because the dialog manager uses WM_USER and the next value for messages of
// its own.
constexpr UINT kShowPending = WM_APP + 1;
constexpr UINT kRunFinished = WM_APP + 2;
constexpr UINT_PTR kShowTimer = 1;
// Often enough for the eye, seldom enough to cost the run nothing.
constexpr UINT kShowEveryMs = 40;

}  // namespace

// The callback reads window_ when it is called, not here, so the handle need only be set before
// the run starts.
ProgressWindow::ProgressWindow(BatchSettings settings, std::vector<std::string> entries)
    : settings_(std::move(settings)),
      entries_(std::move(entries)),
      shown_([this] { ::PostMessageW(window_, kShowPending, 0, 0); }) {}

// Destroying a thread that is still joinable would end the program; the flag goes first so that
// the join need not wait for the whole batch.
ProgressWindow::~ProgressWindow() {
  cancel_ = true;
  if (run_.joinable()) run_.join();
}

RunOutcome ProgressWindow::DoModal(HWND owner) {
  ::DialogBoxParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_PROGRESS), owner, DialogProc,
                    reinterpret_cast<LPARAM>(this));
  // If the dialog can't be created, no run starts and outcome_ is still as constructed.
  return outcome_;
}

INT_PTR CALLBACK ProgressWindow::DialogProc(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<ProgressWindow*>(lParam);
    ::SetWindowLongPtrW(window, DWLP_USER, lParam);
    self->window_ = window;
    self->OnInitDialog();
    return TRUE;
  }
  auto* self = reinterpret_cast<ProgressWindow*>(::GetWindowLongPtrW(window, DWLP_USER));
  return self != nullptr && self->OnMessage(message, wParam) ? TRUE : FALSE;
}

void ProgressWindow::OnInitDialog() {
  ::SendDlgItemMessageW(window_, IDC_PROGRESS, PBM_SETRANGE32, 0, 100);
  if (Shown) Shown(window_);
  // Started last, once window_ is set and Shown has returned, because the run may post to the
  // window at once.
  run_ = std::thread([this] {
    // The end is posted, not sent: a sent message would hold this thread until the handler
    // returned, while the handler waits in join for this thread.
    RunBatch(settings_, *this, cancel_);
    ::PostMessageW(window_, kRunFinished, 0, 0);
  });
}

bool ProgressWindow::OnMessage(UINT message, WPARAM wParam) {
  switch (message) {
    // The window stays open after a cancel, since the run still uses this object until
    // kRunFinished.
    case WM_COMMAND:
      // Cancel is answered before the run's next unit of work.
      if (LOWORD(wParam) == IDCANCEL) cancel_ = true;
      return true;
    case kShowPending:
      ::SetTimer(window_, kShowTimer, kShowEveryMs, nullptr);
      return true;
    // A window timer repeats until killed, so each one is stopped at its first tick.
    case WM_TIMER:
      ::KillTimer(window_, kShowTimer);
      ShowPending();
      return true;
    case kRunFinished:
      // Joining first means no further change can come, so ShowPending draws the final state and
      // outcome_ can be read without a lock.
      if (run_.joinable()) run_.join();
      ShowPending();
      ::EndDialog(window_, outcome_.Value);
      return true;
    default:
      return false;
  }
}

void ProgressWindow::SetProgressRange(int maximum) { shown_.SetRange(maximum); }

void ProgressWindow::StepProgress() { shown_.Step(); }

void ProgressWindow::SetStatusText(const std::string& utf8) { shown_.SetStatus(utf8); }

// Every entry counts as selected. With three entries, -1 gives 0, 1 gives 2, and 2 gives -1, the
// end.
int ProgressWindow::NextSelected(int afterIndex) const {
  int next = afterIndex + 1;
  return next < SelectedCount() ? next : -1;
}

void ProgressWindow::UnitBegins(const RunUnit& unit) { shown_.UnitBegins(unit); }

// The run's last call; the window reads the outcome only after the run's thread has ended.
void ProgressWindow::EndRun(const RunOutcome& outcome) { outcome_ = outcome; }

// The current folder belongs to the process, so this is done at once, on the run's thread;
// a folder that has gone leaves it where it was.
void ProgressWindow::SetCurrentFolder(const std::string& folder) {
  if (!folder.empty()) ChangeFolder(folder);
}

void ProgressWindow::ShowPending() {
  ShownProgress::Changes shown = shown_.Take();
  HWND bar = ::GetDlgItem(window_, IDC_PROGRESS);
  // The range goes before the steps because it resets the position: a maximum of 8 taken with 3
  // steps leaves the bar at 3 of 8.
  if (shown.Maximum) {
    ::SendMessageW(bar, PBM_SETRANGE32, 0, *shown.Maximum);
    ::SendMessageW(bar, PBM_SETPOS, 0, 0);
  }
  if (shown.Steps > 0) ::SendMessageW(bar, PBM_DELTAPOS, static_cast<WPARAM>(shown.Steps), 0);
  if (shown.Status) ::SetDlgItemTextW(window_, IDC_STATUS, WideOf(*shown.Status).c_str());
  if (shown.Count) ::SetDlgItemTextW(window_, IDC_COUNT, WideOf(*shown.Count).c_str());
}
