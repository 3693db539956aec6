// The manual pages of the window name its controls as the window shows them, so that a
// control renamed in the window is renamed in both pages too.
#include <QAbstractButton>
#include <QFile>
#include <QGroupBox>

#include "app/desktop/desktop_test_support.h"
#include "app/desktop/mating_dialog.h"

namespace {

// The window's title and the titles and texts of its boxes and buttons.
QStringList ControlTexts(QWidget& window) {
  QStringList texts{window.windowTitle()};
  for (auto* box : window.findChildren<QGroupBox*>()) texts << box->title();
  for (auto* button : window.findChildren<QAbstractButton*>()) texts << button->text();
  texts.removeAll(QString());
  return texts;
}

QString PageText(const char* page) {
  QFile file(QString(CORVANE_SOURCE_DIR "/") + page);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

}  // namespace

TEST_F(DesktopTest, ManualPagesNameEveryControlAsTheWindowShowsIt) {
  ModalRecorder recorder;
  auto dialog = OpenMainWindow(recorder);
  CMatingDialog planner(*dialog);
  QStringList texts = ControlTexts(*dialog) + ControlTexts(planner);
  texts.removeDuplicates();
  ASSERT_TRUE(texts.contains("I理論解析出力")) << "the main window's controls were not found";
  ASSERT_TRUE(texts.contains("配合解析出力")) << "the mating window's controls were not found";
  for (const char* page :
       {"app/desktop/man/corvane-desktop.1.in", "app/desktop/man/ja/corvane-desktop.1.in"}) {
    QString text = PageText(page);
    ASSERT_FALSE(text.isEmpty()) << page << " was not read";
    QStringList missing;
    for (const QString& control : texts) {
      if (!text.contains(control)) missing << control;
    }
    EXPECT_EQ(missing.join(", ").toStdString(), "") << page << " does not name these controls";
  }
}
