// TOKBottomDlg1: the Rename Frame dialog. Typed letters become lower case, as frame names are
// stored in files; OK refuses, with a message naming them, characters a file cannot carry.
#pragma once

#include <QDialog>

#include "core/base/ports.h"

class QLineEdit;

namespace cme {

class TOKBottomDlg1 : public QDialog {
  Q_OBJECT
 public:
  explicit TOKBottomDlg1(MessagePort& messages, QWidget* parent = nullptr);
  QLineEdit* Edit1() const { return edit_; }
  void accept() override;

 private:
  MessagePort& messages_;
  QLineEdit* edit_;
};

}  // namespace cme
