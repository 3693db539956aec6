/*
 * Builds the small fixed-size box that shows the program's icon, its version text and an OK
 * button. The constructor does all the work, and the widgets belong to the dialog, which deletes
 * them.
 */
#include "app/desktop/about_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "app/desktop/window_look.h"
#include "corvane_version.h"

CAboutDialog::CAboutDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName("100");
  setFont(DialogFont());
  setWindowTitle("ﾊﾞｰｼﾞｮﾝ情報 Corvane");
  // Measured from the dialog's font, so setFont has to come first.
  DialogUnits units(font());

  auto* icon = new QLabel(this);
  icon->setPixmap(ProgramIcon().pixmap(32, 32));
  auto* text = new QLabel(CORVANE_VERSION_TEXT, this);
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("1");
  ok->setDefault(true);
  ok->setFixedSize(units.Size(50, 14));
  // accept() ends the modal loop with the accepted result.
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(units.X(10), units.Y(7), units.X(7), units.Y(7));
  layout->setSpacing(units.X(10));
  layout->addWidget(icon, 0, Qt::AlignTop);
  layout->addWidget(text, 1, Qt::AlignVCenter);
  layout->addWidget(ok, 0, Qt::AlignTop);
  setFixedSize(units.Size(217, 55));
}
