/*
 * Builds a modal dialog in its constructor, with an icon beside a column of labels and an OK
 * button that closes it.
 */
#include "qt/widgets/about_box.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace cme {

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
  setObjectName("AboutBox");
  setWindowTitle("About");
  setModal(true);
  auto* grid = new QGridLayout(this);
  auto* icon = new QLabel(this);
  // windowIcon() is null when the application has set no icon; the style's stock computer icon
  // then takes its place, asked for at the same 32 by 32 size.
  icon->setPixmap(QApplication::windowIcon().isNull()
                      ? style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32)
                      : QApplication::windowIcon().pixmap(32, 32));
  grid->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
  auto* product = new QLabel("Corvanta Model Editor", this);
  product->setObjectName("ProductName");
  QFont bold = product->font();
  bold.setBold(true);
  product->setFont(bold);
  grid->addWidget(product, 0, 1);
  auto* version = new QLabel("Version:  Beta Release 1", this);
  version->setObjectName("Version");
  grid->addWidget(version, 1, 1);
  grid->addWidget(new QLabel("Copyright:", this), 2, 1);
  grid->addWidget(new QLabel("Comments: ", this), 3, 1);
  auto* ok = new QPushButton("OK", this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  grid->addWidget(ok, 4, 0, 1, 2, Qt::AlignHCenter);
  // The layout holds the dialog at its size hint, so the user cannot resize it.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace cme
