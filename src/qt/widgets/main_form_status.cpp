// What the main window shows of the active model window besides the command states: the Undo
// and Redo captions, the window titles with the unsaved-changes mark, and the status bar panels.
// All of it follows the active window at idle time, as the command states do.
#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStatusBar>

#include "qt/widgets/main_form.h"
#include "qt/widgets/mdi_child.h"

namespace cme {

namespace {

void ShowCaption(QAction* action, const QString& caption) {
  if (action->text() == caption) return;
  action->setText(caption);
  action->setToolTip(caption);
  action->setStatusTip(caption);
}

}  // namespace

void TMainForm::buildStatusPanels() {
  hoverPanel_ = new QLabel(this);
  hoverPanel_->setObjectName("HoverPanel");
  countsPanel_ = new QLabel(this);
  countsPanel_->setObjectName("CountsPanel");
  texturePanel_ = new QLabel(this);
  texturePanel_->setObjectName("MissingTexturesPanel");
  cursorPanel_ = new QLabel(this);
  cursorPanel_->setObjectName("CursorPanel");
  cursorPanel_->setMinimumWidth(
      cursorPanel_->fontMetrics().horizontalAdvance("X -00000.000  Y -00000.000"));
  statusBar()->addPermanentWidget(hoverPanel_);
  statusBar()->addPermanentWidget(countsPanel_);
  statusBar()->addPermanentWidget(texturePanel_);
  statusBar()->addPermanentWidget(cursorPanel_);
}

void TMainForm::showUndoCaptions(TMDIChild* child) {
  QString undo = "Undo", redo = "Redo";
  if (child) {
    const DataHandler& model = child->Data;
    if (model.CanUndo())
      undo += QString(" ") + UndoCaption(model.undoList[static_cast<std::size_t>(model.undoPos)]);
    if (model.CanRedo())
      redo +=
          QString(" ") + UndoCaption(model.undoList[static_cast<std::size_t>(model.undoPos + 1)]);
  }
  ShowCaption(command("EditUndo1"), undo);
  ShowCaption(command("EditRedo1"), redo);
}

void TMainForm::updateTitles() {
  // Each model window's title carries "*" while its model has unsaved changes; the main title
  // takes the maximised one's as "Corvanta Model Editor - [title]". The program's name is not
  // appended a second time, as no display name is set.
  for (QMdiSubWindow* sub : mdi_->subWindowList()) {
    auto* child = qobject_cast<TMDIChild*>(sub->widget());
    if (!child) continue;
    const QString title = child->windowTitle() + (child->Data.Modified ? "*" : "");
    if (sub->windowTitle() != title) sub->setWindowTitle(title);
  }
}

void TMainForm::updateStatusPanels(TMDIChild* child) {
  const QString cursor = child ? child->cursorText() : QString();
  if (cursorPanel_->text() != cursor) cursorPanel_->setText(cursor);
  const QString hover = child ? child->hoverText() : QString();
  if (hoverPanel_->text() != hover) hoverPanel_->setText(hover);
  const QString counts = child ? child->countsText() : QString();
  if (countsPanel_->text() != counts) countsPanel_->setText(counts);
  const QStringList missing = child ? child->missingTextures() : QStringList();
  const QStringList unreadable = child ? child->unreadableTextures() : QStringList();
  QStringList warnings;
  if (missing.size() == 1) warnings << "1 texture not found";
  if (missing.size() > 1) warnings << QString("%1 textures not found").arg(missing.size());
  if (unreadable.size() == 1) warnings << "1 texture the game cannot read";
  if (unreadable.size() > 1)
    warnings << QString("%1 textures the game cannot read").arg(unreadable.size());
  const QString warning = warnings.join(", ");
  if (texturePanel_->text() != warning) {
    texturePanel_->setText(warning);
    QStringList tip = missing;
    if (!unreadable.isEmpty())
      tip << "The game cannot read (Textures > Convert for the Game):" << unreadable;
    texturePanel_->setToolTip(tip.join('\n'));
  }
}

void TMainForm::EditDeleteExecute() {
  TMDIChild* child = activeChild();
  if (child && child->deleteButton()->isEnabled()) child->Deletebuttonclick();
}

void TMainForm::EditRenameExecute() {
  TMDIChild* child = activeChild();
  if (child && child->renameButton()->isEnabled()) child->RenameButtonClick();
}

void TMainForm::ViewFitAllExecute() {
  if (TMDIChild* child = activeChild()) child->FitModel();
}

}  // namespace cme
