#include "app/desktop/window_look.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPixmap>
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

namespace {

QPixmap IconPixmap(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(QColor(0x2e, 0x5e, 0x3a));
  painter.setPen(Qt::NoPen);
  painter.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
  QFont font("DejaVu Serif");
  font.setPixelSize(size * 3 / 4);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(QColor(0xf4, 0xe8, 0xc1));
  painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, "I");
  return pixmap;
}

}  // namespace

QIcon ProgramIcon() {
  QIcon icon;
  for (int size : {16, 32, 48}) icon.addPixmap(IconPixmap(size));
  return icon;
}
