/*
 * Asks for a frame name in one line edit and closes with OK only when UnsavableNameCharacters
 * returns nothing. Case is folded while the user types, but refused characters are looked for only
 * in accept. On a refusal the dialog stays open after the message, with the text as it was, so
 * that it can be corrected.
 */
#include "qt/widgets/rename_frame_dialog.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>
#include <algorithm>
#include <string>
#include <vector>

#include "core/formats/format_constants.h"

namespace cme {

namespace {
// Lower-cases whatever the user types or pastes; text set by the program stays as it is.
class LowerCaseValidator : public QValidator {
 public:
  using QValidator::QValidator;
  // A QValidator may rewrite `input` in place, so "Bone" turns into "bone". The answer is
  // Acceptable whatever the text, which leaves refusing to accept().
  State validate(QString& input, int&) const override {
    input = input.toLower();
    return Acceptable;
  }
};

// Gives a word to characters that would be invisible or misleading in the message's list; others
// stand for themselves.
std::string shown(char c) {
  switch (c) {
    case ' ':
      return "space";
    case '\t':
      return "tab";
    case ',':  // the list's own separator
      return "comma";
    case '\n':
    case '\r':
    case '\v':
    case '\f':
      return "line break";
    default:
      return std::string(1, c);
  }
}
}  // namespace

TOKBottomDlg1::TOKBottomDlg1(MessagePort& messages, QWidget* parent)
    : QDialog(parent), messages_(messages) {
  setObjectName("RenameFrameDialog");
  setWindowTitle("Rename Frame");
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  edit_ = new QLineEdit(this);
  edit_->setObjectName("Edit1");
  edit_->setValidator(new LowerCaseValidator(edit_));
  edit_->setMinimumWidth(260);
  layout->addWidget(edit_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText("OK");
  buttons->button(QDialogButtonBox::Cancel)->setText("Cancel");
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TOKBottomDlg1::accept() {
  const std::string refused = UnsavableNameCharacters(edit_->text().toStdString());
  if (refused.empty()) {
    QDialog::accept();
    return;
  }
  std::vector<std::string> names;
  for (char c : refused) {
    const std::string name = shown(c);
    // One "line break" for all kinds.
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  // If newline, carriage return and comma are refused, in that order, the list reads "line break,
  // comma".
  std::string list;
  for (const std::string& name : names) list += list.empty() ? name : ", " + name;
  messages_.ShowMessage("A frame name cannot contain: " + list, "Rename Frame");
}

}  // namespace cme
