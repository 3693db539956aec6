#include "app/desktop/elided_label.h"
#include "platform/visible_text.h"

#include <QPainter>
#include <QStyle>

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  // The label takes the width the layout gives it instead of widening the window.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

// A path may hold control characters, which a label would not show: they become symbols.
void ElidedLabel::SetPath(const QString& path) {
  QString shown = QString::fromStdString(VisibleText(path.toStdString()));
  setText(shown);
  setToolTip(shown);
}

QString ElidedLabel::ShownText() const {
  return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
}

void ElidedLabel::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(),
                        ShownText(), foregroundRole());
}
