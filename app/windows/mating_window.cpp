/*
 * Lets the user pair one fixed parent with the files picked from a folder, and passes the choice
 * to the main window to run. DialogProc finds the object through the dialog's user data and sends
 * each command to its handler. The radio buttons decide Matings.FixedIsSire, from which the titles
 * and messages follow; Source decides entries_, which the file list mirrors row by row.
 * OnRunMatings checks both choices before it starts the run.
 */
#include "app/windows/mating_window.h"

#include <commctrl.h>

#include "app/batch/ped_file_name.h"
#include "app/windows/main_window.h"
#include "app/windows/resource.h"
#include "platform/file_name_text.h"
#include "platform/wide_text_windows.h"

// Source starts as a copy of the main window's folder, so a folder picked here leaves the main
// window's own unchanged.
MatingWindow::MatingWindow(MainWindow& mainWindow)
    : Source(mainWindow.Source), mainWindow_(mainWindow) {}

void MatingWindow::DoModal(HWND owner) {
  ::DialogBoxParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_MATING), owner, DialogProc,
                    reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK MatingWindow::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<MatingWindow*>(lParam);
    ::SetWindowLongPtrW(window, DWLP_USER, lParam);
    // The handlers reach the controls through window_, so it must be set before OnInitDialog runs.
    self->window_ = window;
    self->OnInitDialog();
    return TRUE;
  }
  // Windows sends some messages before WM_INITDIALOG, such as WM_SETFONT; the user data is still
  // zero then, hence the null test.
  auto* self = reinterpret_cast<MatingWindow*>(::GetWindowLongPtrW(window, DWLP_USER));
  if (self == nullptr || message != WM_COMMAND) return FALSE;
  self->OnCommand(LOWORD(wParam));
  return TRUE;
}

void MatingWindow::OnInitDialog() {
  ::CheckRadioButton(window_, IDC_FIXED_MARE, IDC_FIXED_STALLION, IDC_FIXED_MARE);
  ::SetDlgItemTextW(window_, IDC_OTHERS_SOURCE, WideOf(FileNameText(Source)).c_str());
  RefreshFileList();
  // Checking a radio button from code sends no click, so the role and the title are set by hand
  // here.
  OnFixedRoleChanged();
  if (mainWindow_.MatingShown) mainWindow_.MatingShown(window_);
}

void MatingWindow::OnCommand(int id) {
  switch (id) {
    case IDC_FIXED_MARE:
    case IDC_FIXED_STALLION:
      return OnFixedRoleChanged();
    case IDC_PICK_FIXED:
      return OnSelectFixedParent();
    case IDC_PICK_OTHERS_SOURCE:
      return OnSelectSource();
    case IDC_RUN_MATINGS:
    // The Enter key can arrive as IDOK, so it runs the matings too; only IDCANCEL, which Esc also
    // sends, ends the dialog.
    case IDOK:
      return OnRunMatings();
    case IDCANCEL:
      ::EndDialog(window_, IDCANCEL);
      return;
    default:
      return;
  }
}

// The other side's box names the horses it lists.
void MatingWindow::OnFixedRoleChanged() {
  Matings.FixedIsSire = ::IsDlgButtonChecked(window_, IDC_FIXED_STALLION) == BST_CHECKED;
  const char* title = Matings.FixedIsSire ? "繁殖牝馬 PEDﾌｧｲﾙ" : "種牡馬 PEDﾌｧｲﾙ";
  ::SetDlgItemTextW(window_, IDC_OTHERS, WideOf(title).c_str());
}

void MatingWindow::OnSelectFixedParent() {
  const char* title = Matings.FixedIsSire ? "固定する種牡馬のPEDﾌｧｲﾙを選んでください"
                                          : "固定する繁殖牝馬のPEDﾌｧｲﾙを選んでください";
  std::optional<std::string> file = mainWindow_.PickPedFile(window_, Matings.FixedParent, title);
  // Without a choice the earlier file stays in force.
  if (!file) return;
  Matings.FixedParent = *file;
  ::SetDlgItemTextW(window_, IDC_FIXED_FILE, WideOf(FileNameText(*file)).c_str());
}

void MatingWindow::OnSelectSource() {
  const char* title = Matings.FixedIsSire ? "繁殖牝馬のPEDﾌｧｲﾙのあるフォルダーを選んでください"
                                          : "種牡馬のPEDﾌｧｲﾙのあるフォルダーを選んでください";
  std::optional<std::string> folder = mainWindow_.PickFolder(window_, Source, title);
  if (!folder) return;
  // Source must change before RefreshFileList, which lists whatever folder it names.
  Source = FolderText(*folder);
  ::SetDlgItemTextW(window_, IDC_OTHERS_SOURCE, WideOf(FileNameText(Source)).c_str());
  RefreshFileList();
}

// Row i of the list must stay entries_[i], as SelectedEntries turns rows back into names by index;
// refill the two together.
void MatingWindow::RefreshFileList() {
  entries_ = PedFilesIn(Source);
  FillFileList(::GetDlgItem(window_, IDC_OTHER_FILES), entries_);
}

std::vector<std::string> MatingWindow::SelectedEntries() const {
  std::vector<std::string> entries;
  for (int row : SelectedRowsOf(::GetDlgItem(window_, IDC_OTHER_FILES))) {
    // With rows 0 and 2 selected, this gives entries_[0] and entries_[2]; a row outside entries_
    // throws.
    entries.push_back(entries_.at(static_cast<size_t>(row)));
  }
  return entries;
}

void MatingWindow::OnRunMatings() {
  if (Matings.FixedParent.empty()) {
    mainWindow_.ShowMessage(window_, "エラーメッセージ",
                            Matings.FixedIsSire
                                ? "固定する種牡馬のPEDファイルを指定してください。"
                                : "固定する繁殖牝馬のPEDファイルを指定してください。",
                            true);
    return;
  }
  std::vector<std::string> entries = SelectedEntries();
  if (entries.empty()) {
    mainWindow_.ShowMessage(window_, "エラーメッセージ",
                            "出力するデータを１件以上指定してください。", true);
    return;
  }
  mainWindow_.RunMatings(Matings, Source, std::move(entries), window_);
}
