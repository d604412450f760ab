/*
 * Shows the view colours as clickable swatches and edits them in place. A click goes through pick,
 * which asks the colour port and writes the answer straight into colors_, so a reader of colors()
 * sees it before OK is pressed. exec keeps a copy from before the dialog opened and puts it back
 * on any result but Accepted. The row number ties together a colour's name, its swatch and its
 * setting.
 */
#include "qt/widgets/color_options_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace cme {

namespace {
// Must keep the order of the table in setting(), since the row indexes both. The name is the label
// and, with "Edit" added, the swatch's object name.
constexpr const char* kRowNames[7] = {"ThreeDWinColor",
                                      "TwoDWinColor",
                                      "WireRenderSelected",
                                      "WireRenderSelectedChild",
                                      "WireRenderUnselected",
                                      "WorldAxes",
                                      "ObjAxes"};
}  // namespace

TColorOptions::TColorOptions(ColorPort& colors, QWidget* parent)
    : QDialog(parent), colorPort_(colors) {
  setObjectName("ColorOptions");
  setWindowTitle("ColorOptions");
  setModal(true);
  auto* outer = new QVBoxLayout(this);
  auto* scroll = new QScrollArea(this);
  auto* list = new QWidget;
  auto* rows = new QVBoxLayout(list);
  for (int row = 0; row < 7; ++row) {
    auto* line = new QHBoxLayout;
    auto* swatch = new QPushButton(list);
    swatch->setObjectName(QString(kRowNames[row]) + "Edit");
    swatch->setFixedSize(41, 25);
    swatch->setFlat(true);
    swatch->setAutoFillBackground(true);
    swatches_[row] = swatch;
    connect(swatch, &QPushButton::clicked, this, [this, row] { pick(setting(row), row); });
    line->addWidget(swatch);
    line->addWidget(new QLabel(kRowNames[row], list));
    line->addStretch();
    rows->addLayout(line);
    showSwatch(row);
  }
  scroll->setWidget(list);
  scroll->setWidgetResizable(true);
  scroll->setMinimumSize(260, 260);
  outer->addWidget(scroll);

  auto* panel = new QHBoxLayout;
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("OKButton");
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("CancelButton");
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  panel->addStretch();
  panel->addWidget(ok);
  panel->addWidget(cancel);
  outer->addLayout(panel);
  setFixedSize(sizeHint());
}

// Returns a reference into colors_, so that pick can write through it. The row must be 0 to 6; it
// is not checked.
ColorRef& TColorOptions::setting(int row) {
  ColorRef* all[7] = {&colors_.ThreeDWinColor,
                      &colors_.TwoDWinColor,
                      &colors_.WireRenderSelected,
                      &colors_.WireRenderSelectedChild,
                      &colors_.WireRenderUnselected,
                      &colors_.WorldAxes,
                      &colors_.ObjAxes};
  return *all[row];
}

void TColorOptions::showSwatch(int row) {
  // Red is in the lowest byte: 0x00FF8000 gives rgb(0, 128, 255).
  ColorRef c = setting(row);
  swatches_[row]->setStyleSheet(
      QString("background-color: rgb(%1, %2, %3); border: 1px solid gray;")
          .arg(c & 0xFF)
          .arg((c >> 8) & 0xFF)
          .arg((c >> 16) & 0xFF));
}

void TColorOptions::pick(ColorRef& value, int row) {
  // An empty answer leaves both colour and swatch as they were.
  if (std::optional<std::uint32_t> chosen = colorPort_.ChooseColor(value)) {
    value = *chosen;
    showSwatch(row);
  }
}

// The colours are put back only here, so the dialog has to be run with exec(), not show() or
// open(), for Cancel to undo the picks.
int TColorOptions::exec() {
  const ColorSettings before = colors_;
  const int result = QDialog::exec();
  if (result != QDialog::Accepted) {
    colors_ = before;
    for (int row = 0; row < 7; ++row) showSwatch(row);
  }
  return result;
}

}  // namespace cme
