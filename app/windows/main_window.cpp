/*
 * Runs the main window: it shows the chosen paths, the PED files of the source folder and the
 * output options, and starts a batch run over the selected files. On opening, the paths and
 * options come from the profile; a newly picked path is stored at once, the options when the
 * window closes. The check boxes hold the current choice until ReadControlsBack copies them into
 * Options, so code that needs Options calls it first. An ordinary run and a mating run take the
 * same path: PrepareRun, then RunAndReport, which blocks in the progress window and passes its
 * outcome to ReportOutcome. Pickers and message boxes are called through members that the
 * constructor fills with the system's dialogs.
 */
#include "app/windows/main_window.h"

#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "app/batch/default_register.h"
#include "app/batch/outcome_text.h"
#include "app/batch/ped_file_name.h"
#include "app/batch/stored_options.h"
#include "app/messages/messages.h"
#include "app/windows/mating_window.h"
#include "app/windows/progress_window.h"
#include "app/windows/resource.h"
#include "platform/documents_folder.h"
#include "platform/file_error.h"
#include "platform/file_name_text.h"
#include "platform/file_system.h"
#include "platform/profile.h"
#include "platform/wide_text_windows.h"

namespace {

const char kCaptionInfo[] = "確認メッセージ";
const char kCaptionError[] = "エラーメッセージ";
// The pickers' titles say what they pick.
const char kSourceTitle[] = "PEDﾌｧｲﾙのあるフォルダーを選んでください";
const char kDestinationTitle[] = "出力先のフォルダーを選んでください";
const char kRegisterTitle[] = "同血馬ファイルを選んでください";
const char kNotesTitle[] = "注目馬の覚え書きを選んでください";

// How a control follows the window's size: the file list grows both ways, the texts and
// boxes across; the controls below the list move down.
enum Follow : unsigned { kWider = 1, kTaller = 2, kDown = 4 };

// Works on the remembered first rectangles, with `listBottom` the file list's lower edge there.
// With a list ending at 200, a control whose top is 200 or more moves down, and one whose top is
// 190 stays. An id of -1 is shared by several controls, so FollowSize narrows the answer for those
// afterwards.
unsigned FollowOf(int id, const RECT& rect, int listBottom) {
  if (id == IDC_FILE_LIST) return kWider | kTaller;
  unsigned follow = rect.top >= listBottom ? unsigned{kDown} : 0u;
  if (id == IDC_SOURCE || id == IDC_DESTINATION || id == IDC_REGISTER || id == IDC_NOTES ||
      id == -1) {
    follow |= kWider;
  }
  if (id == -1 && rect.top < listBottom) follow |= kTaller;  // the source's group box
  return follow;
}

// Keeps the separator: "C:\data\a.dat" gives "C:\data\". A bare file name gives an empty text.
std::string FolderOfPath(const std::string& path) {
  size_t separator = path.find_last_of(kFolderSeparators);
  return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

// A COM interface pointer that releases its interface.
struct ReleaseInterface {
  // unique_ptr calls its deleter only for a pointer that is not null, so no test is needed here.
  void operator()(IUnknown* object) const { object->Release(); }
};
template <class Interface>
using ComPointer = std::unique_ptr<Interface, ReleaseInterface>;

// The system's folder picker, titled for what it picks and opened on `folder`. Nothing when the
// user cancels or the picker cannot be made.
std::optional<std::string> BrowseForFolder(HWND owner, const std::string& folder,
                                           const std::string& title) {
  // COM hands the interface out through a raw pointer; it is given to an owner right after the
  // call succeeds, so each later return releases it.
  IFileOpenDialog* made = nullptr;
  if (FAILED(::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(&made)))) {
    return std::nullopt;
  }
  ComPointer<IFileOpenDialog> dialog(made);
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  // The dialog's own default options are kept and these added to them. FOS_FORCEFILESYSTEM limits
  // the choice to items that have a file system path, which GetDisplayName below asks for.
  // FOS_NOCHANGEDIR leaves the process's current folder alone, on which relative paths depend.
  dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST |
                     FOS_NOCHANGEDIR);
  dialog->SetTitle(WideOf(title).c_str());
  // "C:\peds\" becomes "C:\peds", while "C:\", three characters long, keeps its backslash.
  std::wstring start = WideOf(folder);
  // The shell names a folder without its last backslash, a drive's root with it.
  if (start.size() > 3 && (start.back() == L'\\' || start.back() == L'/')) start.pop_back();
  IShellItem* startItem = nullptr;
  // A start folder that is empty or no longer exists is not an error: the dialog then opens where
  // the system chooses.
  if (!start.empty() &&
      SUCCEEDED(::SHCreateItemFromParsingName(start.c_str(), nullptr, IID_PPV_ARGS(&startItem)))) {
    ComPointer<IShellItem> held(startItem);
    dialog->SetFolder(startItem);
  }
  // Show reports the user's cancelling as a failure code too, so both cases end here.
  if (FAILED(dialog->Show(owner))) return std::nullopt;
  IShellItem* chosenItem = nullptr;
  if (FAILED(dialog->GetResult(&chosenItem))) return std::nullopt;
  ComPointer<IShellItem> chosen(chosenItem);
  wchar_t* path = nullptr;
  if (FAILED(chosen->GetDisplayName(SIGDN_FILESYSPATH, &path))) return std::nullopt;
  // The text is copied before the buffer, which the caller has to free, goes back to COM.
  std::string text = Utf8Of(path);
  ::CoTaskMemFree(path);
  return text;
}

std::wstring LoadText(UINT id) {
  const wchar_t* text = nullptr;
  // With a buffer size of 0, LoadStringW stores a pointer to the resource itself in `text` instead
  // of copying. That text need not end with a null character, so the returned length has to
  // delimit it.
  int length = ::LoadStringW(::GetModuleHandleW(nullptr), id, reinterpret_cast<LPWSTR>(&text), 0);
  return length > 0 ? std::wstring(text, static_cast<size_t>(length)) : std::wstring();
}

INT_PTR CALLBACK AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  // TRUE lets the system put the focus on the first control.
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    ::EndDialog(dialog, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

// The system's open or save dialog for one file of `kind` (its filter's name) and `pattern`,
// starting from `file`.
std::optional<std::string> BrowseForFile(HWND owner, const std::string& file,
                                         const std::string& title, const char* kind,
                                         const wchar_t* pattern, DWORD flags, bool save) {
  wchar_t path[MAX_PATH] = {};
  // copy() writes no terminator; the zeroed array supplies it, which is why one character less
  // than MAX_PATH is copied.
  WideOf(file).copy(path, MAX_PATH - 1);
  std::wstring caption = WideOf(title);
  std::wstring filter = WideOf(kind);
  // The dialog expects pairs of name and pattern, each ended by a null character, and one more
  // null after the last pair. c_str() supplies that last one.
  filter.push_back(L'\0');
  filter += pattern;
  filter.push_back(L'\0');
  OPENFILENAMEW info{};
  info.lStructSize = sizeof info;
  info.hwndOwner = owner;
  info.lpstrTitle = caption.c_str();
  info.lpstrFilter = filter.c_str();
  info.lpstrFile = path;
  info.nMaxFile = MAX_PATH;
  info.Flags = flags | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  // The two skipped characters are "*.", so a pattern used for saving has to start with them.
  if (save) info.lpstrDefExt = pattern + 2;  // "*.dat" gives "dat"
  // False stands for a cancelled dialog and for one that failed to open alike.
  bool chosen = save ? ::GetSaveFileNameW(&info) : ::GetOpenFileNameW(&info);
  if (!chosen) return std::nullopt;
  return Utf8Of(path);
}

// The register: an existing file is chosen without a question, as the run reads it and
// replaces it.
std::optional<std::string> BrowseForRegister(HWND owner, const std::string& file,
                                             const std::string& title) {
  // The save dialog is used because the register may not exist yet, and without
  // OFN_OVERWRITEPROMPT it asks nothing about one that does. With no file chosen so far, the
  // standard register name is proposed.
  return BrowseForFile(owner, file.empty() ? std::string(kRegisterFileName) : file, title,
                       "同血馬ファイル (*.dat)", L"*.dat", 0, true);
}

// One existing PED file.
std::optional<std::string> BrowseForPedFile(HWND owner, const std::string& file,
                                            const std::string& title) {
  // The temporary wide pattern lives until the end of this full expression, so its pointer stays
  // valid throughout the call.
  return BrowseForFile(owner, file, title, kPedFileFilter, WideOf(kPedFilePattern).c_str(),
                       OFN_FILEMUSTEXIST, false);
}

// The notebook is only read.
std::optional<std::string> BrowseForNotes(HWND owner, const std::string& file,
                                          const std::string& title) {
  return BrowseForFile(owner, file, title, "テキストファイル (*.txt)", L"*.txt", OFN_FILEMUSTEXIST,
                       false);
}

void MessageBoxOf(HWND owner, const std::string& caption, const std::string& text, bool error) {
  ::MessageBoxW(owner, WideOf(text).c_str(), WideOf(caption).c_str(),
                MB_OK | (error ? MB_ICONEXCLAMATION : MB_ICONINFORMATION));
}

// Must differ from the ids of the standard buttons, such as IDOK and IDCANCEL, because the task
// dialog reports the pressed one in the same variable.
constexpr int kOpenFolderButton = 100;

// A task dialog with the button that opens the folder. Version 6 of the common controls has
// it, which the program's manifest asks for; without it the box has the OK button alone.
bool ClosingBoxOf(HWND owner, const std::string& caption, const std::string& text, bool error) {
  using TaskDialogIndirectFunction = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);
  // The function is looked up at run time: version 5 of the library does not export it, and a
  // program linked to it directly would not start there.
  HMODULE controls = ::GetModuleHandleW(L"comctl32.dll");
  FARPROC found = controls == nullptr ? nullptr : ::GetProcAddress(controls, "TaskDialogIndirect");
  // Through void (*)(), the one function type that any other may be cast to without warning.
  auto taskDialog =
      reinterpret_cast<TaskDialogIndirectFunction>(reinterpret_cast<void (*)()>(found));
  if (taskDialog == nullptr) {
    MessageBoxOf(owner, caption, text, error);
    return false;
  }
  std::wstring wideText = WideOf(text);
  std::wstring wideCaption = WideOf(caption);
  TASKDIALOG_BUTTON open{kOpenFolderButton, L"フォルダーを開く"};
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  config.hwndParent = owner;
  // Lets Esc and the close box end the dialog although it has no cancel button.
  config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
  config.dwCommonButtons = TDCBF_OK_BUTTON;
  config.pszWindowTitle = wideCaption.c_str();
  config.pszMainIcon = error ? TD_WARNING_ICON : nullptr;
  config.pszContent = wideText.c_str();
  config.cButtons = 1;
  config.pButtons = &open;
  config.nDefaultButton = IDOK;
  int pressed = 0;
  if (taskDialog(&config, &pressed, nullptr, nullptr) != S_OK) return false;
  return pressed == kOpenFolderButton;
}

}  // namespace

// APPDATA from the environment goes first, so it can redirect the folder. A result of 0 means it
// is unset and one of MAX_PATH or more that it does not fit; both fall back to the shell's answer.
// The folder is only named here; PrepareRun makes the one the register needs. An empty text means
// that no folder was found.
std::string UserDataFolder() {
  wchar_t folder[MAX_PATH];
  DWORD length = ::GetEnvironmentVariableW(L"APPDATA", folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) {
    if (::SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, folder) != S_OK) return "";
  }
  return FolderText(Utf8Of(folder)) + "Corvane\\";
}

// An empty text stays empty: a separator added to it would name the root of the current drive.
std::string FolderText(std::string folder) {
  if (!folder.empty() && !IsFolderSeparator(folder.back())) folder += kFolderSeparator;
  return folder;
}

// Entries are inserted in vector order, so that a row number serves as an index into the vector;
// OnRunAnalysis depends on this.
void FillFileList(HWND list, const std::vector<std::string>& entries) {
  ListView_DeleteAllItems(list);
  for (size_t i = 0; i < entries.size(); ++i) {
    std::wstring text = WideOf(FileNameText(entries[i]));
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = static_cast<int>(i);
    item.pszText = text.data();
    ::SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
}

// Each search starts after the given row, so -1 makes row 0 the first candidate. The rows come out
// in ascending order, and -1 ends the loop.
std::vector<int> SelectedRowsOf(HWND list) {
  std::vector<int> rows;
  for (int row = ListView_GetNextItem(list, -1, LVNI_SELECTED); row >= 0;
       row = ListView_GetNextItem(list, row, LVNI_SELECTED)) {
    rows.push_back(row);
  }
  return rows;
}

MainWindow::MainWindow(Profile& profile, std::string startFolder)
    : PickFolder(BrowseForFolder),
      PickRegister(BrowseForRegister),
      PickNotes(BrowseForNotes),
      PickPedFile(BrowseForPedFile),
      ShowMessage(MessageBoxOf),
      ShowClosingBox(ClosingBoxOf),
      profile_(profile),
      startFolder_(std::move(startFolder)) {}

// Returns only after OnClose has ended the dialog. The object's address travels as the creation
// parameter and reaches DialogProc with WM_INITDIALOG.
void MainWindow::DoModal() {
  ::DialogBoxParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_MAIN), nullptr, DialogProc,
                    reinterpret_cast<LPARAM>(this));
}

// Makes the window without a message loop of its own; the caller has to dispatch its messages. The
// controls are already filled when it returns, since WM_INITDIALOG is handled during creation.
// This object has to outlive the window, which keeps its address.
HWND MainWindow::Create() {
  return ::CreateDialogParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_MAIN), nullptr,
                              DialogProc, reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK MainWindow::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<MainWindow*>(lParam);
    ::SetWindowLongPtrW(window, DWLP_USER, lParam);
    // Set before OnInitDialog, which reaches every control through this handle.
    self->window_ = window;
    self->OnInitDialog();
    return TRUE;
  }
  // Some messages arrive before WM_INITDIALOG has stored the pointer. They find null here and are
  // left to the system.
  auto* self = reinterpret_cast<MainWindow*>(::GetWindowLongPtrW(window, DWLP_USER));
  return self != nullptr && self->OnMessage(message, wParam, lParam) ? TRUE : FALSE;
}

bool MainWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      OnCommand(LOWORD(wParam));
      return true;
    case WM_SYSCOMMAND:
      // The system uses the low four bits of a WM_SYSCOMMAND id for itself, so they are masked out
      // before comparing. False for the other commands keeps moving, sizing and closing with the
      // system.
      if ((wParam & 0xFFF0) != IDM_ABOUTBOX) return false;
      ::DialogBoxParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_ABOUTBOX), window_,
                        AboutProc, 0);
      return true;
    case WM_SIZE:
      FollowSize(LOWORD(lParam), HIWORD(lParam));
      return true;
    case WM_GETMINMAXINFO:
      // Before RememberLayout has measured the window there is no smallest size to demand.
      if (firstSize_.cx > 0) {
        auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        // The limit counts the frame and caption, while firstSize_ is the client area. A client
        // area of 600 by 400 with 8 pixel borders and a 31 pixel top gives the rectangle -8, -31,
        // 608, 408, hence a limit of 616 by 439.
        RECT frame = {0, 0, firstSize_.cx, firstSize_.cy};
        ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongW(window_, GWL_STYLE)),
                             FALSE, 0);
        limits->ptMinTrackSize = {frame.right - frame.left, frame.bottom - frame.top};
      }
      return true;
    default:
      return false;
  }
}

void MainWindow::OnInitDialog() {
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  auto icon = reinterpret_cast<LPARAM>(::LoadIconW(instance, MAKEINTRESOURCEW(IDR_MAINFRAME)));
  ::SendMessageW(window_, WM_SETICON, ICON_BIG, icon);
  ::SendMessageW(window_, WM_SETICON, ICON_SMALL, icon);
  // A choice of this entry arrives as WM_SYSCOMMAND, not as WM_COMMAND.
  if (HMENU menu = ::GetSystemMenu(window_, FALSE)) {
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(menu, MF_STRING, IDM_ABOUTBOX, LoadText(IDS_ABOUTBOX).c_str());
  }
  HWND list = ::GetDlgItem(window_, IDC_FILE_LIST);
  ListView_SetExtendedListViewStyle(list, LVS_EX_DOUBLEBUFFER);

  Source = profile_.GetString("Directory", "Source");
  Destination = profile_.GetString("Directory", "Destination");
  // A new profile writes into the user's documents, never into the start folder.
  if (Destination.empty()) Destination = DefaultOutputFolder();
  RegisterFile = profile_.GetString("Directory", "Register");
  // A default is not written to the profile here; only a choice made through a picker is, so the
  // default is worked out again at the next start.
  if (RegisterFile.empty()) RegisterFile = DefaultRegisterFile(startFolder_, UserDataFolder());
  NotesFile = profile_.GetString("Directory", "Notes");
  // Comes before ShowFolders, which updates the texts of tools that have to exist by then.
  CreateToolTips();
  ShowFolders();
  RefreshFileList();

  Options = ReadStoredOptions(profile_);
  ::CheckDlgButton(window_, IDC_NOT_EB_CHECK, Options.NotEBCheck != 0 ? BST_CHECKED : 0);
  // The three ids have to be consecutive: a stored 2 checks IDC_PATTERN1 + 2, which is
  // IDC_PATTERN3. A stored value outside 0 to 2 checks nothing here.
  if (Options.OutPattern >= 0 && Options.OutPattern <= 2) {
    ::CheckRadioButton(window_, IDC_PATTERN1, IDC_PATTERN3, IDC_PATTERN1 + Options.OutPattern);
  }
  // Style sheets win when both are set.
  int format = Options.UseCSS != 0     ? IDC_USE_CSS
               : Options.UseDHTML != 0 ? IDC_USE_DHTML
                                       : IDC_PLAIN_HTML;
  ::SendDlgItemMessageW(window_, format, BM_SETCHECK, BST_CHECKED, 0);
  ::CheckDlgButton(window_, IDC_NOWRAP, Options.NOWRAP != 0 ? BST_CHECKED : 0);
  ::CheckDlgButton(window_, IDC_CLASSIC, Options.Classic != 0 ? BST_CHECKED : 0);
  // FollowSize does nothing until this has filled the layout, so size messages during the set-up
  // move no control.
  RememberLayout();
}

void MainWindow::OnCommand(int id) {
  switch (id) {
    case IDC_SELECT_SOURCE:
      return OnSelectSource();
    case IDC_SELECT_DESTINATION:
      return OnSelectDestination();
    case IDC_SELECT_REGISTER:
      return OnSelectRegister();
    case IDC_SELECT_NOTES:
      return OnSelectNotes();
    case IDC_NO_NOTES:
      return OnNoNotes();
    case IDC_RUN:
    case IDOK:  // Enter: the focused button is pressed by the dialog, else the run
      return OnRunAnalysis();
    case IDC_PLAN_MATINGS:
      return OnPlanMatings();
    case IDC_EXIT:
    // Esc and the window's close box arrive as IDCANCEL as well, so they store the options just as
    // the exit button does.
    case IDCANCEL:
      return OnClose();
    default:
      return;
  }
}

void MainWindow::ReadControlsBack() {
  auto checked = [&](int id) { return ::IsDlgButtonChecked(window_, id) == BST_CHECKED ? 1 : 0; };
  Options.NotEBCheck = checked(IDC_NOT_EB_CHECK);
  Options.UseCSS = checked(IDC_USE_CSS);
  Options.UseDHTML = checked(IDC_USE_DHTML);
  Options.NOWRAP = checked(IDC_NOWRAP);
  Options.Classic = checked(IDC_CLASSIC);
  // The first pattern is the fallback: 0 results also when none of the three buttons is checked.
  Options.OutPattern = checked(IDC_PATTERN2) ? 1 : checked(IDC_PATTERN3) ? 2 : 0;
}

// Long paths are shortened in the middle by their labels; the tool tip shows them whole.
void MainWindow::CreateToolTips() {
  // The window owns the tool tip, which is destroyed along with it. As a popup it is not among the
  // child windows that RememberLayout walks through.
  toolTips_ = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0,
                                window_, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  for (int id : {IDC_SOURCE, IDC_DESTINATION, IDC_REGISTER, IDC_NOTES}) {
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // TTF_IDISHWND says that uId holds the label's window handle instead of a number; TTF_SUBCLASS
    // lets the tool tip watch the label's mouse messages itself.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = window_;
    tool.uId = reinterpret_cast<UINT_PTR>(::GetDlgItem(window_, id));
    // A placeholder until ShowFolders sets the text. The cast is needed because the field is not
    // const; adding a tool only reads it.
    tool.lpszText = const_cast<wchar_t*>(L"");
    ::SendMessageW(toolTips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
  ::SendMessageW(toolTips_, TTM_SETMAXTIPWIDTH, 0, 600);
}

void MainWindow::ShowFolders() {
  auto show = [this](int id, const std::string& path) {
    // Control characters of names are shown as visible symbols.
    std::wstring text = WideOf(FileNameText(path));
    ::SetDlgItemTextW(window_, id, text.c_str());
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = window_;
    // The window and the label's handle together identify the tool, so both must match what
    // CreateToolTips registered.
    tool.uId = reinterpret_cast<UINT_PTR>(::GetDlgItem(window_, id));
    tool.lpszText = text.data();
    ::SendMessageW(toolTips_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  };
  show(IDC_SOURCE, Source);
  show(IDC_DESTINATION, Destination);
  show(IDC_REGISTER, RegisterFile);
  show(IDC_NOTES, NotesFile.empty() ? std::string("なし") : NotesFile);
}

// Gives the text as displayed, with control characters replaced, so it can differ from the stored
// path. At most 1023 characters are returned.
std::string MainWindow::ToolTipText(int labelId) const {
  wchar_t text[1024] = {};
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = window_;
  tool.uId = reinterpret_cast<UINT_PTR>(::GetDlgItem(window_, labelId));
  tool.lpszText = text;
  ::SendMessageW(toolTips_, TTM_GETTEXTW, 1024, reinterpret_cast<LPARAM>(&tool));
  return Utf8Of(text);
}

// The names and the rows are replaced together, because a selected row is looked up in entries_.
// The previous selection is lost.
void MainWindow::RefreshFileList() {
  entries_ = PedFilesIn(Source);
  FillFileList(::GetDlgItem(window_, IDC_FILE_LIST), entries_);
}

std::vector<int> MainWindow::SelectedRows() const {
  return SelectedRowsOf(::GetDlgItem(window_, IDC_FILE_LIST));
}

void MainWindow::OnSelectSource() {
  ReadControlsBack();
  std::optional<std::string> folder = PickFolder(window_, Source, kSourceTitle);
  if (!folder) return;
  // The picker's answer may lack the final separator, which the stored folder texts carry.
  Source = FolderText(*folder);
  ShowFolders();
  // The new folder is already in use at this point: if the profile cannot be written, the user
  // gets a message, but the choice still holds for this session.
  WriteFolder("Source", Source);
  RefreshFileList();
}

void MainWindow::OnSelectDestination() {
  ReadControlsBack();
  std::optional<std::string> folder = PickFolder(window_, Destination, kDestinationTitle);
  if (!folder) return;
  Destination = FolderText(*folder);
  ShowFolders();
  WriteFolder("Destination", Destination);
}

void MainWindow::OnSelectRegister() {
  ReadControlsBack();
  std::optional<std::string> file = PickRegister(window_, RegisterFile, kRegisterTitle);
  if (!file) return;
  RegisterFile = *file;
  ShowFolders();
  WriteFolder("Register", RegisterFile);
}

void MainWindow::OnSelectNotes() {
  ReadControlsBack();
  std::optional<std::string> file = PickNotes(window_, NotesFile, kNotesTitle);
  if (!file) return;
  NotesFile = *file;
  ShowFolders();
  WriteFolder("Notes", NotesFile);
}

void MainWindow::OnNoNotes() {
  // An empty path stands for no notebook, in the profile as well.
  NotesFile.clear();
  ShowFolders();
  WriteFolder("Notes", NotesFile);
}

void MainWindow::OnRunAnalysis() {
  std::vector<int> rows = SelectedRows();
  if (rows.empty()) {
    ShowMessage(window_, kCaptionError, "出力するデータを１件以上指定してください。", true);
    return;
  }
  // Comes after the selection test, so a run without files creates no folders.
  if (!PrepareRun()) return;
  BatchSettings settings;
  settings.Source = Source;
  std::vector<std::string> selected;
  for (int row : rows) selected.push_back(entries_.at(static_cast<size_t>(row)));
  RunAndReport(std::move(settings), std::move(selected), window_);
}

void MainWindow::OnPlanMatings() {
  // The planner works with this window, so Options must match the check boxes before it opens.
  ReadControlsBack();
  MatingWindow planner(*this);
  planner.DoModal(window_);
}

// Differs from OnRunAnalysis in taking the folder and file names from the caller rather than from
// this window's list, and in letting the progress window and closing box belong to `owner`.
void MainWindow::RunMatings(const MatingSettings& matings, const std::string& source,
                            std::vector<std::string> entries, HWND owner) {
  if (!PrepareRun()) return;
  BatchSettings settings;
  settings.Source = source;
  settings.Matings = matings;
  RunAndReport(std::move(settings), std::move(entries), owner);
}

// The controls read back and the folders the run writes into made where they are missing.
bool MainWindow::PrepareRun() {
  // Options has to be current before the test below reads Classic. That test precedes the creation
  // of folders, so a refused combination leaves nothing behind on the disk.
  ReadControlsBack();
  // The classic reports show nothing of a notebook.
  if (!NotesFile.empty() && Options.Classic != 0) {
    ShowMessage(window_, kCaptionError,
                "注目馬の覚え書きは「従来の形式で出力」と同時には使えません。", true);
    return false;
  }
  if (!CreateDestination()) return false;
  // The user's data folder may not be there yet; a folder that cannot be made is the
  // register's failure, which the run reports.
  std::error_code ignored;
  // The overload with an error code does not throw for a file system error. A register given as a
  // bare file name yields an empty folder here, and that error is ignored too.
  std::filesystem::create_directories(PathOf(FolderOfPath(RegisterFile)), ignored);
  return true;
}

// The run in the progress window with this window's output folder, register and options.
void MainWindow::RunAndReport(BatchSettings settings, std::vector<std::string> entries,
                              HWND owner) {
  // The earlier cursor is put back before the closing box opens, so the user answers the box with
  // a normal pointer.
  HCURSOR before = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
  settings.Destination = Destination;
  settings.StartFolder = startFolder_;
  settings.RegisterFile = RegisterFile;
  settings.NotesFile = NotesFile;
  // A pointer, not a copy: Options must stay unchanged until DoModal has returned.
  settings.Options = &Options;
  ProgressWindow progress(std::move(settings), std::move(entries));
  progress.Shown = ProgressShown;
  RunOutcome outcome = progress.DoModal(owner);
  ::SetCursor(before);
  ReportOutcome(outcome, owner);
}

// A missing output folder is created, as the command line does.
bool MainWindow::CreateDestination() {
  // An empty output folder means the start folder, as ReportOutcome also takes it, so there is
  // nothing to create.
  if (Destination.empty()) return true;
  std::error_code error;
  std::filesystem::create_directories(PathOf(Destination), error);
  // A missing error alone does not prove that a folder is there, for a file may have the same
  // name; hence the second test.
  if (!error && std::filesystem::is_directory(PathOf(Destination), error)) return true;
  Messages japanese(Language::Japanese);
  // The portable condition is used for its general wording, by which the catalogue is searched; a
  // text that it lacks stays as it is. With no error code set, the path exists but is not a
  // folder, and the fixed text says so.
  std::string reason = std::string(japanese.Translate(
      error ? error.default_error_condition().message() : "the path names no file"));
  ShowMessage(
      window_, kCaptionError,
      FillIn(japanese.Translate("cannot create the output folder %1: %2"), {Destination, reason}),
      true);
  return false;
}

// The box names the reports' folder, and its button opens it in the Explorer.
void MainWindow::ReportOutcome(const RunOutcome& outcome, HWND owner) {
  // Caption and kind of box are decided separately. A completed run with one entry in Failures
  // gets the error caption but still the box with the folder button, because reports may have been
  // written. A cancelled run without failures gets the information caption and a plain box.
  bool failed = outcome.Value != RunOutcome::Completed && outcome.Value != RunOutcome::Cancelled;
  failed = failed || !outcome.Failures.empty();
  const char* caption = failed ? kCaptionError : kCaptionInfo;
  std::string text = ClosingText(outcome, Destination, Messages(Language::Japanese));
  bool wroteReports = outcome.Value == RunOutcome::Completed || outcome.Value == RunOutcome::Failed;
  if (!wroteReports) {
    ShowMessage(owner, caption, text, failed);
    return;
  }
  if (ShowClosingBox(owner, caption, text, failed)) {
    std::wstring folder = WideOf(Destination.empty() ? startFolder_ : Destination);
    ::ShellExecuteW(owner, L"open", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  }
}

void MainWindow::OnClose() {
  ReadControlsBack();
  WriteOptions();
  // A window with the child style is part of another one and is not ended from here; its options
  // have been stored all the same.
  if (::GetWindowLongPtrW(window_, GWL_STYLE) & WS_CHILD) return;
  ::EndDialog(window_, IDCANCEL);
}

void MainWindow::WriteFolder(const char* key, const std::string& folder) {
  try {
    profile_.WriteString("Directory", key, folder);
  } catch (const FileError& error) {
    ProfileNotWritten(error);
  }
}

void MainWindow::WriteOptions() {
  try {
    StoreOptions(profile_, Options);
  } catch (const FileError& error) {
    // Closing never fails because the settings cannot be kept.
    ProfileNotWritten(error);
  }
}

// The settings are a convenience: the work goes on, but the user learns once that the
// choices will not be remembered.
void MainWindow::ProfileNotWritten(const std::exception& error) {
  if (profileFailureShown_) return;
  // Set before the box opens, because messages are still dispatched while it is shown and a second
  // failure would otherwise open another.
  profileFailureShown_ = true;
  ShowMessage(window_, kCaptionError,
              "設定を保存できません。次回の起動では今の設定が使われません。\n" + profile_.Path() +
                  "\n" + error.what(),
              true);
}

// Records the children in the order in which the system lists them. FollowSize walks them in that
// order and pairs them by position, so no child may be added, removed or reordered afterwards.
void MainWindow::RememberLayout() {
  RECT client;
  ::GetClientRect(window_, &client);
  // A client rectangle starts at 0, 0, so its right and bottom are the width and height.
  firstSize_ = {client.right, client.bottom};
  for (HWND child = ::GetWindow(window_, GW_CHILD); child != nullptr;
       child = ::GetWindow(child, GW_HWNDNEXT)) {
    // GetWindowRect answers in screen coordinates. They are converted to those of the window, in
    // which DeferWindowPos places a child.
    RECT rect;
    ::GetWindowRect(child, &rect);
    ::MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&rect), 2);
    layout_.push_back({::GetDlgCtrlID(child), rect});
  }
}

// Places are computed from the first layout, not the current one, so rounding does not add up over
// many resizes. If a client area of 600 by 400 becomes 700 by 450, dx is 100 and dy is 50: the
// list grows by both, and a run button below it moves 50 down and 50 to the right.
void MainWindow::FollowSize(int width, int height) {
  if (layout_.empty()) return;
  // Never negative: minimising reports 0 by 0, which leaves the controls in their first places.
  int dx = std::max(0, width - static_cast<int>(firstSize_.cx));
  int dy = std::max(0, height - static_cast<int>(firstSize_.cy));
  int listBottom = 0;
  for (const Placement& p : layout_) {
    if (p.Id == IDC_FILE_LIST) listBottom = p.Rect.bottom;
  }
  // Collecting the moves lets the system apply them in one step. Any call can return null on
  // failure; the loop then stops, and EndDeferWindowPos must not be called.
  HDWP moves = ::BeginDeferWindowPos(static_cast<int>(layout_.size()));
  HWND child = ::GetWindow(window_, GW_CHILD);
  for (size_t i = 0; i < layout_.size() && child != nullptr && moves != nullptr; ++i) {
    const RECT& r = layout_[i].Rect;
    unsigned follow = FollowOf(layout_[i].Id, r, listBottom);
    // Controls with id -1 are told apart by width: in a client area of 600, one wider than 300
    // counts as a group box and stretches, while a narrower caption keeps its size and can only
    // move down.
    bool group = layout_[i].Id == -1 && (r.right - r.left) > (firstSize_.cx / 2);
    if (layout_[i].Id == -1 && !group) follow &= ~(kWider | kTaller);
    int w = r.right - r.left + ((follow & kWider) ? dx : 0);
    int h = r.bottom - r.top + ((follow & kTaller) ? dy : 0);
    int y = r.top + ((follow & kDown) ? dy : 0);
    int x = r.left;
    int id = layout_[i].Id;
    // Half of the added width keeps the row of buttons centred; an odd pixel is dropped.
    if (id == IDC_RUN || id == IDC_PLAN_MATINGS || id == IDC_EXIT) x += dx / 2;
    // SWP_NOZORDER keeps the order of the children, on which the pairing with layout_ rests.
    moves = ::DeferWindowPos(moves, child, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    child = ::GetWindow(child, GW_HWNDNEXT);
  }
  if (moves != nullptr) ::EndDeferWindowPos(moves);
  ::InvalidateRect(window_, nullptr, TRUE);
}
