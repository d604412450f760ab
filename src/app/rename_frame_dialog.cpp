/*
 * Builds a modal dialog with one text field and OK and Cancel buttons. The caller fills the field
 * through Edit1, runs the dialog and reads the field back if it was accepted; a validator on the
 * field changes the letters during typing.
 */
#include "app/rename_frame_dialog.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>

namespace cme {

namespace {
// Lower-cases whatever the user types or pastes; text set by the program stays as it is.
class LowerCaseValidator : public QValidator {
 public:
  using QValidator::QValidator;
  // Rewrites the input in place and accepts everything, an empty name included, so the field never
  // blocks OK.
  State validate(QString& input, int&) const override {
    input = input.toLower();
    return Acceptable;
  }
};
}  // namespace

TOKBottomDlg1::TOKBottomDlg1(QWidget* parent) : QDialog(parent) {
  setObjectName("RenameFrameDialog");
  setWindowTitle("Rename Frame");
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  edit_ = new QLineEdit(this);
  edit_->setObjectName("Edit1");
  // The field is the validator's parent and deletes it along with itself.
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
  // Ties the dialog to its layout's size hint, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace cme
