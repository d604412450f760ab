// TOKBottomDlg1: the Rename Frame dialog. Typed letters become lower case, as frame names are
// stored in files.
#pragma once

#include <QDialog>

class QLineEdit;

namespace cme {

class TOKBottomDlg1 : public QDialog {
  Q_OBJECT
 public:
  explicit TOKBottomDlg1(QWidget* parent = nullptr);
  QLineEdit* Edit1() const { return edit_; }

 private:
  QLineEdit* edit_;
};

}  // namespace cme
