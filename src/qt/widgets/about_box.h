// TAboutBox: the program's about box.
#pragma once

#include <QDialog>

namespace cme {

class TAboutBox : public QDialog {
  Q_OBJECT
 public:
  explicit TAboutBox(QWidget* parent = nullptr);
};

}  // namespace cme
