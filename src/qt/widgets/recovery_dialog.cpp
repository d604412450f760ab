/*
 * Lists the copies a dead run left and restores or discards them through one routine, handle,
 * which four of the buttons reach with different flags. Row n of the list stands for copies_[n],
 * so the two are filled in the same order and must shrink together. OfferRecovery runs the dialog
 * modally, and shows nothing when there are no copies.
 */
#include "qt/widgets/recovery_dialog.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "qt/widgets/autosave.h"

namespace cme {

// copies_ is the dialog's own vector, because handled entries are erased from it. autosave_ is
// only a reference and must outlive the dialog.
TRecoveryDialog::TRecoveryDialog(const LeftCopies& left, Autosave& autosave, QWidget* parent)
    : QDialog(parent), autosave_(autosave), copies_(left.copies()) {
  setObjectName("RecoveryDialog");
  setWindowTitle("Recover unsaved models");
  auto* layout = new QVBoxLayout(this);
  auto* text = new QLabel(
      "The editor ended without saving these models. Restored models open modified, under "
      "their own names; save them to keep them.",
      this);
  text->setWordWrap(true);
  layout->addWidget(text);
  list_ = new QListWidget(this);
  list_->setObjectName("RecoveryList");
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  for (const LeftCopy& copy : copies_) {
    const QString when = QDateTime::fromSecsSinceEpoch(copy.manifest.savedAt)
                             .toString(QLocale().dateTimeFormat(QLocale::ShortFormat));
    auto* item = new QListWidgetItem(
        QString("%1  (%2)").arg(QString::fromStdString(copy.manifest.title), when), list_);
    item->setToolTip(copy.unknownOrigin
                         ? QString("What it stood for was lost: save it under a name of your own")
                         : QString::fromStdString(copy.manifest.originalPath));
  }
  list_->setCurrentRow(0);
  layout->addWidget(list_);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* restoreAll = buttons->addButton("Restore &All", QDialogButtonBox::AcceptRole);
  QPushButton* discardAll = buttons->addButton("D&iscard All", QDialogButtonBox::DestructiveRole);
  restore_ = buttons->addButton("&Restore", QDialogButtonBox::ActionRole);
  discard_ = buttons->addButton("&Discard", QDialogButtonBox::ActionRole);
  QPushButton* later = buttons->addButton("&Later", QDialogButtonBox::RejectRole);
  restoreAll->setObjectName("RestoreAll");
  discardAll->setObjectName("DiscardAll");
  restore_->setObjectName("Restore");
  discard_->setObjectName("Discard");
  later->setObjectName("Later");
  restoreAll->setDefault(true);
  // The buttons act on their own; none of them closes the dialog through the box's roles.
  for (QPushButton* b : {restoreAll, discardAll, restore_, discard_}) b->setAutoDefault(false);
  // Of these four only Restore All keeps auto-default, so Enter goes to it even when a Discard
  // button has the focus.
  restoreAll->setAutoDefault(true);
  connect(restoreAll, &QPushButton::clicked, this, &TRecoveryDialog::RestoreAll);
  connect(discardAll, &QPushButton::clicked, this, &TRecoveryDialog::DiscardAll);
  connect(restore_, &QPushButton::clicked, this, &TRecoveryDialog::RestoreSelected);
  connect(discard_, &QPushButton::clicked, this, &TRecoveryDialog::DiscardSelected);
  connect(later, &QPushButton::clicked, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(560, 300);
}

void TRecoveryDialog::handle(bool all, bool restore) {
  std::vector<int> rows;
  // The rows are gathered before the list changes. With nothing selected and `all` false the set
  // is empty, and no copy is restored or removed.
  for (int row = 0; row < list_->count(); ++row) {
    if (all || list_->item(row)->isSelected()) rows.push_back(row);
  }
  // Oldest first, so the windows stack as they were opened.
  for (int row : rows) {
    if (restore) {
      autosave_.Restore(copies_[row]);
    } else {
      LeftCopies::Discard(copies_[row]);
    }
  }
  // Removal runs from the highest row down, so that the rows still to go keep their numbers: of
  // rows 0 and 2, taking 2 first leaves 0 in place, while taking 0 first would turn 2 into 1.
  // takeItem hands over ownership, so the item is deleted here.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    delete list_->takeItem(*it);
    copies_.erase(copies_.begin() + *it);
  }
  if (copies_.empty()) accept();
}

void TRecoveryDialog::RestoreSelected() { handle(false, true); }
void TRecoveryDialog::DiscardSelected() { handle(false, false); }
void TRecoveryDialog::RestoreAll() { handle(true, true); }
void TRecoveryDialog::DiscardAll() { handle(true, false); }

void OfferRecovery(Autosave& autosave, const std::string& recoveryRoot, QWidget* parent) {
  const LeftCopies left(recoveryRoot);
  if (left.empty()) return;
  TRecoveryDialog dialog(left, autosave, parent);
  dialog.exec();
}

}  // namespace cme
