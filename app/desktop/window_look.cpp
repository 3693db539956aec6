#include "app/desktop/window_look.h"

#include <QFontMetricsF>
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
