// TColorOptions: the colour options dialog. Its swatches are the only store of the seven view
// colours; Cancel puts back the colours the swatches had when the dialog was opened.
#pragma once

#include <QDialog>

#include "core/base/ports.h"
#include "core/image/view_colors.h"

class QPushButton;

namespace cme {

class TColorOptions : public QDialog {
  Q_OBJECT
 public:
  TColorOptions(ColorPort& colors, QWidget* parent = nullptr);

  const ColorSettings& colors() const { return colors_; }
  int exec() override;

  // The swatches in row order; tests click them.
  QPushButton* swatch(int row) const { return swatches_[row]; }

 private:
  void pick(ColorRef& setting, int row);
  void showSwatch(int row);
  ColorRef& setting(int row);

  ColorPort& colorPort_;
  ColorSettings colors_;
  QPushButton* swatches_[7] = {};
};

}  // namespace cme
