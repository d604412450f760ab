// Message boxes parented to the active window, so they stay above the editor.
#include "qt/ports/qt_message_port.h"

#include <QApplication>
#include <QMessageBox>

namespace cme {

namespace {

// Many messages are their caption, with a file name as the text; window managers shorten
// titles, so the caption is repeated in the body, above the text.
void fill(QMessageBox& box, const std::string& text, const std::string& caption) {
  box.setWindowTitle(QString::fromStdString(caption));
  if (caption.empty() || caption == text) {
    box.setText(QString::fromStdString(text));
  } else {
    box.setText(QString::fromStdString(caption));
    box.setInformativeText(QString::fromStdString(text));
  }
  box.setTextFormat(Qt::PlainText);
}

}  // namespace

void QtMessagePort::ShowMessage(const std::string& text, const std::string& caption) {
  QMessageBox box(QMessageBox::NoIcon, {}, {}, QMessageBox::Ok, QApplication::activeWindow());
  fill(box, text, caption);
  box.exec();
}

Answer QtMessagePort::AskYesNoCancel(const std::string& text, const std::string& caption) {
  QMessageBox box(QMessageBox::Question, {}, {},
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                  QApplication::activeWindow());
  fill(box, text, caption);
  box.setDefaultButton(QMessageBox::Yes);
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
