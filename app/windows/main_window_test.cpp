// The Windows window driven by messages to its controls, as a user drives it: folders chosen,
// files selected, a run, a cancelled run and the outcome box.
#include "app/windows/main_window.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/windows/resource.h"
#include "platform/file_system.h"
#include "platform/profile.h"
#include "platform/wide_text_windows.h"
#include "tests/support/test_files.h"

namespace fs = std::filesystem;

namespace {

// The literal after the macro is joined to it at compile time, so the build has to define
// CORVANE_SOURCE_DIR as a quoted string.
const std::string kExamples = CORVANE_SOURCE_DIR "/examples";

// What one box was given. ShowMessage and ShowClosingBox both record into the same list, so a test
// that expects one entry also proves that the other kind of box did not open.
struct Message {
  std::string Caption;
  std::string Text;
  bool Error = false;
};

// Each test gets a real window made by Create(), with no modal loop of its own, and a temporary
// folder tree. The pickers and boxes are replaced by lambdas, since a real one would wait for a
// user.
class MainWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    // The list view and progress bar classes must be registered before a dialog that holds such
    // controls is created; otherwise its creation fails.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS};
    ::InitCommonControlsEx(&controls);
    // Taken before a run can change it, for TearDown to go back to.
    oldFolder_ = CurrentFolder();
    root_ = MakeTempFolder("main_window_");
    fs::create_directories(root_ / "start");
    fs::create_directories(root_ / "peds");
    for (const char* name : {"Sample.PED", "Siblings.PED", "Unknown.PED"}) {
      fs::copy_file(fs::path(kExamples) / name, root_ / "peds" / name);
    }
    profile_ = std::make_unique<Profile>(PathText(root_ / "corvane-desktop.INI"));
    // The constructor wants the separator at the end, and PathText gives none here.
    window_ = std::make_unique<MainWindow>(*profile_, PathText(root_ / "start") + "\\");
    // nextFolder_ is read when the picker opens, not now, so this one lambda answers every folder
    // button with whatever the test set last.
    window_->PickFolder = [this](HWND, const std::string&, const std::string& title) {
      titles_.push_back(title);
      return nextFolder_;
    };
    // This register does not exist yet: SetUp puts no such file there, so a test can tell from its
    // presence whether a run stored it.
    window_->PickRegister = [this](HWND, const std::string&, const std::string& title) {
      titles_.push_back(title);
      return std::optional<std::string>(PathText(root_ / "start" / "EqualData.dat"));
    };
    window_->ShowMessage = [this](HWND, const std::string& caption, const std::string& text,
                                  bool error) {
      messages_.push_back({caption, text, error});
    };
    window_->ShowClosingBox = [this](HWND, const std::string& caption, const std::string& text,
                                     bool error) {
      messages_.push_back({caption, text, error});
      // The answer of a user who did not press the button that opens the reports' folder.
      return false;
    };
    // A failure here skips the test body, which would otherwise send messages to a null window.
    ASSERT_NE(window_->Create(), nullptr);
  }
  // A run ends in its start folder, and Windows removes no folder that is a current one.
  void TearDown() override {
    ::DestroyWindow(window_->Handle());
    ChangeFolder(oldFolder_);
    fs::remove_all(root_);
  }

  // SendMessageW returns once the click has been handled, including a whole run or a modal window
  // that it starts. The next line of a test can therefore check the results.
  void Click(int id) { ::SendMessageW(::GetDlgItem(window_->Handle(), id), BM_CLICK, 0, 0); }
  // The folder is set first because the picker asks for it during the click. It stays set for
  // later pickers until it is replaced or reset.
  void ChooseFolder(int button, const fs::path& folder) {
    nextFolder_ = PathText(folder);
    Click(button);
  }
  // Item index -1 applies the state to every row. stateMask names the bits to change, so the rows'
  // other states stay as they are.
  void SelectAll() {
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED;
    item.state = LVIS_SELECTED;
    ::SendMessageW(::GetDlgItem(window_->Handle(), IDC_FILE_LIST), LVM_SETITEMSTATE,
                   static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
  }
  std::string ControlText(int id) {
    // Holds 1023 characters and the closing zero; a longer text would be cut. Zeroed, so that a
    // failed read gives an empty text.
    wchar_t text[1024] = {};
    ::GetDlgItemTextW(window_->Handle(), id, text, 1024);
    return Utf8Of(text);
  }

  std::string oldFolder_;
  fs::path root_;
  // Declared before window_, which keeps a reference to it: members are destroyed in reverse
  // order, so the window goes first.
  std::unique_ptr<Profile> profile_;
  std::unique_ptr<MainWindow> window_;
  // Empty means that the user cancelled, which is also the state before the first ChooseFolder.
  std::optional<std::string> nextFolder_;
  std::vector<std::string> titles_;  // of the pickers, in the order they opened
  std::vector<Message> messages_;
};

TEST_F(MainWindowTest, ChosenFoldersAreShownListedAndKeptInTheProfile) {
  ChooseFolder(IDC_SELECT_SOURCE, root_ / "peds");
  ChooseFolder(IDC_SELECT_DESTINATION, root_ / "out");
  Click(IDC_SELECT_REGISTER);
  // The picker gave the path without a backslash at its end; the window adds it.
  EXPECT_EQ(ControlText(IDC_SOURCE), PathText(root_ / "peds") + "\\");
  EXPECT_EQ(ControlText(IDC_DESTINATION), PathText(root_ / "out") + "\\");
  EXPECT_EQ(window_->Entries(),
            (std::vector<std::string>{"Sample.PED", "Siblings.PED", "Unknown.PED"}));
  // Read while the window is still open: a chosen folder is stored at once, not on closing.
  EXPECT_EQ(profile_->GetString("Directory", "Source"), PathText(root_ / "peds") + "\\");
  EXPECT_EQ(profile_->GetString("Directory", "Destination"), PathText(root_ / "out") + "\\");
  EXPECT_EQ(profile_->GetString("Directory", "Register"),
            PathText(root_ / "start" / "EqualData.dat"));
  // The labels may shorten a long path; their tool tips hold it whole.
  EXPECT_EQ(window_->ToolTipText(IDC_SOURCE), PathText(root_ / "peds") + "\\");
  EXPECT_EQ(window_->ToolTipText(IDC_REGISTER), PathText(root_ / "start" / "EqualData.dat"));

  // A picker that is cancelled changes nothing.
  nextFolder_.reset();
  Click(IDC_SELECT_SOURCE);
  EXPECT_EQ(ControlText(IDC_SOURCE), PathText(root_ / "peds") + "\\");
}

// The notebook is chosen, kept in the profile, and taken away with なし; one that cannot be
// read refuses the run in a message box that names its line.
TEST_F(MainWindowTest, NotebookIsChosenKeptAndARunWithABadOneIsRefused) {
  EXPECT_EQ(ControlText(IDC_NOTES), "なし");
  WriteBytes(root_ / "notes.txt", "X\t*\n\t+\n");
  window_->PickNotes = [this](HWND, const std::string&, const std::string&) {
    return std::optional<std::string>(PathText(root_ / "notes.txt"));
  };
  Click(IDC_SELECT_NOTES);
  EXPECT_EQ(ControlText(IDC_NOTES), PathText(root_ / "notes.txt"));
  EXPECT_EQ(profile_->GetString("Directory", "Notes"), PathText(root_ / "notes.txt"));
  ChooseFolder(IDC_SELECT_SOURCE, root_ / "peds");
  ChooseFolder(IDC_SELECT_DESTINATION, root_ / "out");
  Click(IDC_SELECT_REGISTER);
  // Folders, register and selection are all in order, which leaves the notebook as the one reason
  // to refuse.
  SelectAll();
  Click(IDC_RUN);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].Caption, "エラーメッセージ");
  EXPECT_EQ(messages_[0].Text, "注目馬の覚え書き " + PathText(root_ / "notes.txt") +
                                   " の 2 行目: 馬名がありません。処理を始めずに終了しました。");
  EXPECT_FALSE(fs::exists(root_ / "out" / "Sample.html"));
  Click(IDC_NO_NOTES);
  EXPECT_EQ(ControlText(IDC_NOTES), "なし");
  EXPECT_EQ(profile_->GetString("Directory", "Notes"), "");
}

TEST_F(MainWindowTest, RunWithoutSelectionIsRefused) {
  ChooseFolder(IDC_SELECT_SOURCE, root_ / "peds");
  Click(IDC_RUN);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].Caption, "エラーメッセージ");
  EXPECT_EQ(messages_[0].Text, "出力するデータを１件以上指定してください。");
  EXPECT_TRUE(messages_[0].Error);
}

TEST_F(MainWindowTest, RunWritesTheReportsAndTheRegisterAndSaysSo) {
  ChooseFolder(IDC_SELECT_SOURCE, root_ / "peds");
  ChooseFolder(IDC_SELECT_DESTINATION, root_ / "out");
  Click(IDC_SELECT_REGISTER);
  // CSS starts switched off, so one click turns it on; the <STYLE check at the end sees its effect
  // in a report.
  Click(IDC_USE_CSS);
  SelectAll();
  HWND progress = nullptr;
  window_->ProgressShown = [&](HWND shown) { progress = shown; };
  Click(IDC_RUN);
  EXPECT_NE(progress, nullptr);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].Caption, "確認メッセージ");
  EXPECT_FALSE(messages_[0].Error);
  const std::string out = PathText(root_ / "out") + "\\";
  // Three files were selected, hence 3 reports; index.html has its own line and is not counted.
  EXPECT_EQ(messages_[0].Text,
            "正常に終了しました。\n一覧ページ: " + out + "index.html\nレポート3件の出力先: " + out);
  for (const char* report : {"Sample.html", "Siblings.html", "Unknown.html", "index.html"}) {
    EXPECT_TRUE(fs::exists(root_ / "out" / report)) << report;
  }
  EXPECT_TRUE(fs::exists(root_ / "start" / "EqualData.dat"));
  EXPECT_NE(ReadBytes(root_ / "out" / "Sample.html").find("<STYLE"), std::string::npos);
}

TEST_F(MainWindowTest, CancelledRunStoresNoRegisterAndSaysSo) {
  ChooseFolder(IDC_SELECT_SOURCE, root_ / "peds");
  ChooseFolder(IDC_SELECT_DESTINATION, root_ / "out");
  Click(IDC_SELECT_REGISTER);
  SelectAll();
  // Posted, not sent: the callback comes before the run starts, so the cancel waits in the queue
  // until the run lets messages through.
  window_->ProgressShown = [](HWND progress) { ::PostMessageW(progress, WM_COMMAND, IDCANCEL, 0); };
  Click(IDC_RUN);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].Caption, "確認メッセージ");
  EXPECT_FALSE(fs::exists(root_ / "start" / "EqualData.dat"));
}

// Fewer workers than the run wanted (the system would not start more threads) is said after
// the outcome, as the command line says it; the box stays what the outcome makes it.
TEST_F(MainWindowTest, ClosingBoxSaysWhenFewerWorkersStarted) {
  const std::string note =
      "8 個のワーカーを指定しましたが、システムが起動したのは 2 個だけでした。"
      "その数で処理を続けました。";
  const std::string out = PathText(root_ / "out") + "\\";
  // A completed run names the output folder after the note; a cancelled one ends with the note,
  // although both outcomes carry 3 reports.
  struct Case {
    int value;
    std::string text;
  } cases[] = {
      {RunOutcome::Completed, "正常に終了しました。\n" + note + "\nレポート3件の出力先: " + out},
      {RunOutcome::Cancelled, "ユーザーによって中断されました。\n" + note},
  };
  window_->Destination = out;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    messages_.clear();
    RunOutcome outcome;
    outcome.Value = c.value;
    outcome.Horses = outcome.Reports = 3;
    outcome.Workers = 8;
    // 2 started of 8 wanted brings up the note, which quotes both numbers.
    outcome.WorkersStarted = 2;
    window_->ReportOutcome(outcome, window_->Handle());
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].Text, c.text);
    EXPECT_EQ(messages_[0].Caption, "確認メッセージ");
    EXPECT_FALSE(messages_[0].Error);
  }
}

TEST_F(MainWindowTest, ClosingStoresTheOptions) {
  Click(IDC_PATTERN3);
  Click(IDC_NOWRAP);
  Click(IDC_CLASSIC);
  Click(IDC_USE_DHTML);
  Click(IDC_EXIT);
  // The stored pattern counts from 0, so the third choice is 2. The default of -1 tells a missing
  // key from a stored 0, so the last two checks prove that options left off are written too.
  EXPECT_EQ(profile_->GetInt("Options", "OutPattern", -1), 2);
  EXPECT_EQ(profile_->GetInt("Options", "NOWRAP", -1), 1);
  EXPECT_EQ(profile_->GetInt("Options", "Classic", -1), 1);
  EXPECT_EQ(profile_->GetInt("Options", "UseDHTML", -1), 1);
  EXPECT_EQ(profile_->GetInt("Options", "UseCSS", -1), 0);
  EXPECT_EQ(profile_->GetInt("Options", "NotEBCheck", -1), 0);
}

// The mating window opened from the main window: the fixed mare picked, the stallions'
// folder chosen, all selected, the run with the main window's output folder.
TEST_F(MainWindowTest, MatingWindowRunsTheFixedMareAgainstTheSelectedStallions) {
  const fs::path matings = fs::path(CORVANE_SOURCE_DIR) / "examples" / "matings";
  ChooseFolder(IDC_SELECT_DESTINATION, root_ / "out");
  Click(IDC_SELECT_REGISTER);
  window_->PickPedFile = [&](HWND, const std::string&, const std::string&) {
    return std::optional<std::string>(PathText(matings / "Harunokaze.PED"));
  };
  // Kept in the test body, not in the lambda: the posted message carries just its address, which
  // is read after the lambda has returned.
  LVITEMW all{};
  all.stateMask = LVIS_SELECTED;
  all.state = LVIS_SELECTED;
  // Posted, so that the mating window's own loop answers them in order.
  window_->MatingShown = [&](HWND mating) {
    nextFolder_ = PathText(matings / "sires");
    auto command = [&](int id) { ::PostMessageW(mating, WM_COMMAND, MAKEWPARAM(id, 0), 0); };
    command(IDC_PICK_FIXED);
    command(IDC_PICK_OTHERS_SOURCE);
    ::PostMessageW(::GetDlgItem(mating, IDC_OTHER_FILES), LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                   reinterpret_cast<LPARAM>(&all));
    command(IDC_RUN_MATINGS);
    // Closes the mating window; without it the click on IDC_PLAN_MATINGS would not return.
    command(IDCANCEL);
  };
  Click(IDC_PLAN_MATINGS);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].Caption, "確認メッセージ");
  // A pairing's report is named stallion, x, mare: Akebono and Harunokaze give
  // AkebonoxHarunokaze.html. The fourth file takes the fixed mare's name.
  for (const char* report : {"AkebonoxHarunokaze.html", "AmakazexHarunokaze.html",
                             "KazamidorixHarunokaze.html", "Harunokaze-matings.html"}) {
    EXPECT_TRUE(fs::exists(root_ / "out" / report)) << report;
  }
}

// Each picker says what it picks; the mating window's follow the side that is fixed.
TEST_F(MainWindowTest, EveryPickerIsTitledForWhatItPicks) {
  ChooseFolder(IDC_SELECT_SOURCE, root_ / "peds");
  ChooseFolder(IDC_SELECT_DESTINATION, root_ / "out");
  Click(IDC_SELECT_REGISTER);
  window_->PickPedFile = [this](HWND, const std::string&,
                                const std::string& title) -> std::optional<std::string> {
    // Records the title, then cancels, since the title is all this test needs.
    titles_.push_back(title);
    return std::nullopt;
  };
  window_->MatingShown = [](HWND mating) {
    auto command = [&](int id) { ::PostMessageW(mating, WM_COMMAND, MAKEWPARAM(id, 0), 0); };
    // The mare is the fixed side when the window opens. The first two pickers ask for her and the
    // stallions' folder; after the click on IDC_FIXED_STALLION the same two buttons ask for the
    // opposite.
    command(IDC_PICK_FIXED);
    command(IDC_PICK_OTHERS_SOURCE);
    ::PostMessageW(::GetDlgItem(mating, IDC_FIXED_STALLION), BM_CLICK, 0, 0);
    command(IDC_PICK_FIXED);
    command(IDC_PICK_OTHERS_SOURCE);
    command(IDCANCEL);
  };
  Click(IDC_PLAN_MATINGS);
  // Comparing the whole list checks the order as well, and that no further picker opened.
  EXPECT_EQ(titles_, (std::vector<std::string>{
                         "PEDﾌｧｲﾙのあるフォルダーを選んでください",
                         "出力先のフォルダーを選んでください",
                         "同血馬ファイルを選んでください",
                         "固定する繁殖牝馬のPEDﾌｧｲﾙを選んでください",
                         "種牡馬のPEDﾌｧｲﾙのあるフォルダーを選んでください",
                         "固定する種牡馬のPEDﾌｧｲﾙを選んでください",
                         "繁殖牝馬のPEDﾌｧｲﾙのあるフォルダーを選んでください",
                     }));
}

TEST_F(MainWindowTest, MatingWindowRefusesARunWithoutTheFixedParent) {
  window_->MatingShown = [](HWND mating) {
    ::PostMessageW(mating, WM_COMMAND, MAKEWPARAM(IDC_RUN_MATINGS, 0), 0);
    ::PostMessageW(mating, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
  };
  Click(IDC_PLAN_MATINGS);
  // One box in all: the refusal leaves the mating window open, and the cancel that follows closes
  // it without another.
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].Text, "固定する繁殖牝馬のPEDファイルを指定してください。");
}

}  // namespace
