// Message boxes parented to the active window, so they stay above the editor.
#include "platform/qt/qt_message_port.h"

#include <QApplication>
#include <QMessageBox>

namespace cme {

// Blocks in a nested event loop until the user closes the box. Both strings are decoded as UTF-8.
void QtMessagePort::ShowMessage(const std::string& text, const std::string& caption) {
  QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(caption),
                  QString::fromStdString(text), QMessageBox::Ok, QApplication::activeWindow());
  box.exec();
}

Answer QtMessagePort::AskYesNoCancel(const std::string& text, const std::string& caption) {
  QMessageBox box(
      QMessageBox::Question, QString::fromStdString(caption), QString::fromStdString(text),
      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QApplication::activeWindow());
  // Enter answers Yes unless the user moves the focus to another button.
  box.setDefaultButton(QMessageBox::Yes);
  // Escape or closing the window counts as Cancel and reaches the default branch, so dismissing
  // the box never yields Yes or No.
  box.setEscapeButton(QMessageBox::Cancel);
  switch (box.exec()) {
    case QMessageBox::Yes:
      return Answer::Yes;
    case QMessageBox::No:
      return Answer::No;
    default:
      return Answer::Cancel;
  }
}

}  // namespace cme
