// What the program's windows share: the dialog font, dialog units and the program icon.
#pragma once

#include <QFont>
#include <QIcon>
#include <QSize>

class QListWidget;
class QPushButton;
class QString;
class QWidget;

// The dialogs' 9 point proportional Gothic face, with the fonts a Linux desktop carries for it.
QFont DialogFont();

// Dialog units of a font, as the window templates measure places: a horizontal unit is a
// quarter of the average letter width, a vertical unit an eighth of the line height.
class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font);
  int X(int units) const;
  int Y(int units) const;
  QSize Size(int width, int height) const { return {X(width), Y(height)}; }

 private:
  double baseX_;
  double baseY_;
};

// Icon 128: the pictures rendered from icon/corvane.svg, carried inside the program, the same
// that the desktop entry shows.
QIcon ProgramIcon();

// A push button named `id` that Enter presses only when it has the focus: the dialogs' default
// button is set apart.
QPushButton* MakeButton(QWidget* parent, const char* id, const QString& text, QSize minimum);

// The list of PED files, named `id`: small icons whose names flow in rows and wrap, several
// selected at once, the selection visible while the list has no focus.
QListWidget* MakePedFileList(QWidget* parent, const char* id, QSize minimum, int spacing);
