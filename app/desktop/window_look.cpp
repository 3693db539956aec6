/*
 * Gives the windows their shared look: a font, a conversion from dialog units to pixels, and
 * factories for the icon, buttons and PED lists. DialogUnits measures its font once, on
 * construction, so it must be built from the font the dialog really uses. Both widget factories
 * hand the new widget to the given parent, which then deletes it.
 */
#include "app/desktop/window_look.h"

#include <QFontMetricsF>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <cmath>

QFont DialogFont() {
  QFont font;
  font.setFamilies({"MS PGothic", "IPAPGothic", "IPAGothic", "Noto Sans CJK JP"});
  font.setPointSize(9);
  return font;
}

DialogUnits::DialogUnits(const QFont& font) {
  QFontMetricsF metrics(font);
  static const QString kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  // Both bases become whole pixels before any scaling. With baseX_ 6, X(7) is 42 / 4 = 10.5, which
  // lround turns into 11.
  baseX_ = std::round(metrics.horizontalAdvance(kLetters) / kLetters.size());
  baseY_ = std::round(metrics.height());
}

int DialogUnits::X(int units) const { return static_cast<int>(std::lround(units * baseX_ / 4)); }

int DialogUnits::Y(int units) const { return static_cast<int>(std::lround(units * baseY_ / 8)); }

QIcon ProgramIcon() {
  QIcon icon;
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    icon.addFile(QString(":/icon/%1/corvane.png").arg(size), QSize(size, size));
  }
  return icon;
}

QPushButton* MakeButton(QWidget* parent, const char* id, const QString& text, QSize minimum) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(id);
  button->setAutoDefault(false);
  button->setDefault(false);
  button->setMinimumSize(minimum);
  return button;
}

QListWidget* MakePedFileList(QWidget* parent, const char* id, QSize minimum, int spacing) {
  auto* list = new QListWidget(parent);
  list->setObjectName(id);
  list->setViewMode(QListView::ListMode);
  list->setFlow(QListView::LeftToRight);
  list->setWrapping(true);
  list->setResizeMode(QListView::Adjust);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setSpacing(spacing);
  list->setMinimumSize(minimum);
  QPalette palette = list->palette();
  // Qt paints from the Inactive group when the window is not active, so that group gets the active
  // selection colours.
  for (auto role : {QPalette::Highlight, QPalette::HighlightedText}) {
    palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
  }
  list->setPalette(palette);
  return list;
}
