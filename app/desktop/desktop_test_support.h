// What the window tests share: a scratch start folder with a profile, fixture PED files, and
// a stand-in for the modal loop that records every window the main window opens.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "app/desktop/main_app.h"
#include "app/desktop/main_dialog.h"
#include "platform/file_system.h"
#include "platform/profile.h"

// One window the main window ran modally, as the user saw it.
struct SeenWindow {
  std::string kind;  // the class name: "QMessageBox", "CDirDialog", "CProgressDialog", ...
  QString caption;
  QString text;  // a message box's text
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  QString openFolderButton;  // the text of a box's button that opens the reports' folder
};

class ModalRecorder {
 public:
  // Answers a window of the given class; windows without an answer are closed at once with
  // the reject result, as if the user had pressed Esc.
  std::function<int(QDialog&)> answer;

  int operator()(QDialog& dialog) {
    SeenWindow seen;
    seen.kind = dialog.metaObject()->className();
    seen.caption = dialog.windowTitle();
    if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
      seen.text = box->text();
      seen.icon = box->icon();
      seen.buttons = box->standardButtons();
      if (auto* open = box->findChild<QAbstractButton*>("openFolder")) {
        seen.openFolderButton = open->text();
      }
    }
    seen_.push_back(seen);
    if (answer) return answer(dialog);
    return QDialog::Rejected;
  }

  const std::vector<SeenWindow>& Seen() const { return seen_; }
  std::vector<SeenWindow> Boxes() const {
    std::vector<SeenWindow> boxes;
    for (const SeenWindow& w : seen_) {
      if (w.kind == "QMessageBox") boxes.push_back(w);
    }
    return boxes;
  }

 private:
  std::vector<SeenWindow> seen_;
};

// A start folder (the current folder while the test runs), a folder for the profile and a
// copy of the fixture PED files.
class DesktopTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.isValid());
    QDir(scratch_.path()).mkpath("start");
    QDir(scratch_.path()).mkpath("peds");
    QDir(scratch_.path()).mkpath("out");
    oldFolder_ = CurrentFolder();
    ASSERT_EQ(::chdir(Path("start").c_str()), 0);
    app_.StartFolder = WithTrailingSlash(CurrentFolder());
    // The user's data folder, where a register without a place of its own goes.
    ::setenv("XDG_DATA_HOME", Path("data").c_str(), 1);
    // The output folder of a new profile: never the tester's own documents.
    ::setenv("XDG_DOCUMENTS_DIR", Path("documents").c_str(), 1);
    QDir fixtures(CORVANE_SOURCE_DIR "/app/desktop/testdata/peds");
    for (const QString& name : fixtures.entryList(QDir::Files)) {
      QFile::copy(fixtures.filePath(name), QString::fromStdString(Path("peds/")) + name);
    }
  }
  // Removed by its bytes: QTemporaryDir cannot name the files that are not UTF-8.
  void TearDown() override {
    ASSERT_EQ(::chdir(oldFolder_.c_str()), 0);
    std::error_code ignored;
    std::filesystem::remove_all(scratch_.path().toStdString(), ignored);
  }

  // A path inside the scratch folder.
  std::string Path(const std::string& relative) const {
    return scratch_.path().toStdString() + "/" + relative;
  }
  std::string ProfilePath() const { return Path("config/corvane-desktop.INI"); }
  std::string DataRegisterPath() const { return Path("data/corvane/EqualData.dat"); }
  void WriteProfile(const std::string& text) {
    QDir(scratch_.path()).mkpath("config");
    QFile file(QString::fromStdString(ProfilePath()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.c_str());
  }
  std::string ProfileText() const { return ReadFile(ProfilePath()); }
  static std::string ReadFile(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return "(missing)";
    return file.readAll().toStdString();
  }
  static bool Exists(const std::string& path) {
    return QFile::exists(QString::fromStdString(path));
  }

  // A main window as the program opens it, its modal windows going to `recorder`.
  std::unique_ptr<CMainDialog> OpenMainWindow(ModalRecorder& recorder) {
    auto dialog = std::make_unique<CMainDialog>(app_, profile_);
    dialog->RunModal = std::ref(recorder);
    dialog->OnInitDialog();
    return dialog;
  }

  QTemporaryDir scratch_;
  std::string oldFolder_;
  CMainApp app_;
  Profile profile_{Path("config/corvane-desktop.INI")};
};

template <typename T>
T* Control(QWidget& window, const char* id) {
  T* control = window.findChild<T*>(id);
  EXPECT_NE(control, nullptr) << "no control " << id;
  return control;
}
