// A one-line label for a path: too long for its width, it shows the beginning and the end
// with "…" between them; its text and tool tip stay the whole path.
#pragma once

#include <QLabel>

class ElidedLabel : public QLabel {
  Q_OBJECT

 public:
  explicit ElidedLabel(QWidget* parent = nullptr);

  void SetPath(const QString& path);
  // What the label shows at its present width.
  QString ShownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};
