// The main window's command handlers; each one acts on the active model window, if any.
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStyle>

#include "core/formats/format_constants.h"
#include "qt/widgets/about_box.h"
#include "qt/widgets/color_options_dialog.h"
#include "qt/widgets/main_form.h"
#include "qt/widgets/mdi_child.h"
#include "qt/widgets/model_loading.h"
#include "qt/widgets/recent_files.h"
#include "qt/widgets/three_d_win_frame.h"

namespace cme {

namespace {
constexpr const char* kOpenFilter =
    "Compatible files|*.msh;*.xsi;*.x|XSI file|*.xsi|MSH file|*.msh|X file|*.x";
}

TMDIChild* TMainForm::AddModelWindow(const QString& name) {
  auto* child = new TMDIChild(*services_);
  QMdiSubWindow* sub = mdi_->addSubWindow(child);
  sub->setAttribute(Qt::WA_DeleteOnClose);
  // Ctrl+W is File > Close; the sub-window's own menu would make it ambiguous.
  for (QAction* action : sub->systemMenu()->actions()) {
    QList<QKeySequence> keys = action->shortcuts();
    if (keys.removeAll(QKeySequence(Qt::CTRL | Qt::Key_W)) > 0) action->setShortcuts(keys);
  }
  child->setWindowTitle(name);
  child->FileName = name.toStdString();
  // Where the window goes when it is restored: a size to work in, each new one a title bar's
  // height below and right of the one before, as a desktop program's windows open.
  const int step = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub);
  const int n = static_cast<int>(mdi_->subWindowList().size() - 1) % 8;
  sub->setGeometry(QRect(QPoint(step * n, step * n), workingSize(*sub)));
  sub->showMaximized();
  // Each widget just shown asks for its first paint through a posted event, queued behind the
  // main window's pending repaint: taken now, those requests join that repaint instead of
  // painting the window's views a second time right after it.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
  return child;
}

TMDIChild* TMainForm::NewModelWindow(const QString& name) {
  TMDIChild* child = AddModelWindow(name);
  child->render3d();
  return child;
}

void TMainForm::OpenModelWindowLater(const QString& name) {
  if (ReaderPathFor(name.toStdString()) == ReaderPath::Model) {
    loading_->open(name);
  } else {
    NewModelWindow(name);
  }
}

void TMainForm::FileNew1Execute() {
  NewModelWindow(QString("Untitled %1").arg(mdi_->subWindowList().size() + 1));
}

void TMainForm::FileOpen1Execute() {
  // The active model's folder, where its neighbours are; otherwise the last one chosen.
  QString folder = LastFolder();
  if (const TMDIChild* child = activeChild(); child && !child->Data.Untitled) {
    const QFileInfo file(QString::fromStdString(child->FileName));
    if (file.absoluteDir().exists()) folder = file.absolutePath();
  }
  ports_.files.SetStartFolder(folder.toStdString());
  if (std::optional<std::string> name = ports_.files.OpenFileName(kOpenFilter, "")) {
    RememberFolderOf(QString::fromStdString(*name));
    OpenModelWindowLater(QString::fromStdString(*name));
  }
}

void TMainForm::MainFormActivate() {
  if (paramsOpened_) return;
  paramsOpened_ = true;
  // Read as File > Open reads, in their order.
  for (const QString& argument : arguments_) {
    // By its full name, as every other way of opening shows a model.
    if (ReaderPathFor(argument.toStdString()) == ReaderPath::Model)
      loading_->open(QFileInfo(argument).absoluteFilePath());
  }
}

void TMainForm::ChildSave() {
  TMDIChild* child = activeChild();
  if (!child) return;
  const bool asks = child->Data.Untitled;  // a Save that asks for a name is a Save As
  ports_.files.SetStartFolder(LastFolder().toStdString());
  if (child->FileSaveExecute()) RememberFile(QString::fromStdString(child->FileName), asks);
}

void TMainForm::ChildSaveAs() {
  TMDIChild* child = activeChild();
  if (!child) return;
  ports_.files.SetStartFolder(LastFolder().toStdString());
  if (child->FileSaveAsExecute()) RememberFile(QString::fromStdString(child->FileName), true);
}

void TMainForm::RememberFile(const QString& path, bool chosen) {
  RememberRecentFile(path);
  if (chosen) RememberFolderOf(path);
  fillRecentMenu();
}

void TMainForm::FileClose1Execute() {
  if (TMDIChild* child = activeChild()) child->parentWidget()->close();  // its sub-window
}

void TMainForm::FileExit1Execute() { close(); }

void TMainForm::EditCutExecute() {
  TMDIChild* child = activeChild();
  if (!child || !child->Data.CanCut()) return;
  child->Data.Cut();
  child->RebuildTree();
  child->render3d();
}

void TMainForm::EditCopyExecute() {
  TMDIChild* child = activeChild();
  if (!child || !child->Data.CanCopy()) return;
  const std::string refused = child->Data.Copy();
  if (!refused.empty()) ports_.messages.ShowMessage(refused, "Copy");
}

void TMainForm::EditPasteExecute() {
  TMDIChild* child = activeChild();
  if (!child || !child->Data.CanPaste()) return;
  child->EndDrags();
  const PasteResult result = child->Data.Paste();
  if (!result.error.empty()) ports_.messages.ShowMessage(result.error, "Paste");
  child->SyncSelection();
  child->RebuildTree();
  child->render3d();
}

void TMainForm::afterUndoRedo(TMDIChild& child, bool redo) {
  child.EndDrags();
  const UndoResult result = redo ? child.Data.Redo() : child.Data.Undo();
  child.view.ThreeDDirty = result.redraw3D;
  child.view.TwoDDirty = result.redraw2D;
  child.RefreshViews();
  child.SyncSelection();
  if (result.rebuildTree) child.RebuildTree();
}

void TMainForm::EditUndo1Execute() {
  TMDIChild* child = activeChild();
  if (child && child->Data.CanUndo()) afterUndoRedo(*child, false);
}

void TMainForm::EditRedo1Execute() {
  TMDIChild* child = activeChild();
  if (child && child->Data.CanRedo()) afterUndoRedo(*child, true);
}

void TMainForm::ColorOptionsActionExecute() {
  if (colorOptions_->exec() != QDialog::Accepted) return;
  for (TMDIChild* child : children()) child->ApplyColours(colorOptions_->colors());
  if (TMDIChild* child = activeChild()) child->render3d();
}

void TMainForm::ChildRenderMode(RenderMode mode) {
  TMDIChild* child = activeChild();
  if (child && child->ThreeDWin->renderMode() != mode) {
    child->ThreeDWin->setRenderMode(mode);
    child->render3d();
  }
  // The check marks follow the active window, also when nothing changed.
  const auto shown = [child](RenderMode m) { return child && child->ThreeDWin->renderMode() == m; };
  command("Rwire")->setChecked(shown(RenderMode::Wireframe));
  command("Rflat")->setChecked(shown(RenderMode::Flat));
  command("Rfull")->setChecked(shown(RenderMode::Smooth));
}

void TMainForm::ChildTrans() {
  TMDIChild* child = activeChild();
  if (!child) return;
  child->ThreeDWin->setAllowTransparent(command("Rallowtrans")->isChecked());
  child->render3d();
}

void TMainForm::ChildBackwards() {
  TMDIChild* child = activeChild();
  if (!child) return;
  child->ThreeDWin->setShowHiddenTransparent(command("Rbackwards")->isChecked());
  child->render3d();
}

void TMainForm::SetGraphicsInterface(int graphicsInterface) {
  TMDIChild* child = activeChild();
  if (child && child->ThreeDWin->graphicsInterface() != graphicsInterface) {
    child->ThreeDWin->CloseInterface();
    child->ThreeDWin->InitInterface(graphicsInterface);
    child->render3d();
  }
  command("OpenGLAction")->setChecked(child && child->ThreeDWin->graphicsInterface() == 1);
  command("SoftwareAction")->setChecked(child && child->ThreeDWin->graphicsInterface() == 0);
}

void TMainForm::HelpAbout1Execute() { about_->exec(); }

void TMainForm::tile(bool stacked) {
  // Stacked: one above the other, each the full width; otherwise side by side, full height.
  QList<QMdiSubWindow*> windows;
  for (QMdiSubWindow* sub : mdi_->subWindowList())
    if (!sub->isMinimized()) windows << sub;
  if (windows.isEmpty()) return;
  const QRect area = mdi_->viewport()->rect();
  const int count = static_cast<int>(windows.size());
  const int step = (stacked ? area.height() : area.width()) / count;
  int offset = 0;
  for (QMdiSubWindow* sub : windows) {
    sub->showNormal();
    if (stacked) {
      sub->setGeometry(0, offset, area.width(), step);
    } else {
      sub->setGeometry(offset, 0, step, area.height());
    }
    offset += step;
  }
}

void TMainForm::TileHorizontally() { tile(true); }

void TMainForm::TileVertically() { tile(false); }

void TMainForm::MinimizeAll() {
  for (QMdiSubWindow* sub : mdi_->subWindowList()) sub->showMinimized();
}

void TMainForm::ArrangeAll() {
  // Lines the minimised windows up along the bottom of the area.
  const QRect area = mdi_->viewport()->rect();
  int x = 0;
  int y = area.height();
  for (QMdiSubWindow* sub : mdi_->subWindowList()) {
    if (!sub->isMinimized()) continue;
    const QSize size = sub->size();
    if (x + size.width() > area.width() && x > 0) {
      x = 0;
      y -= size.height();
    }
    sub->move(x, y - size.height());
    x += size.width();
  }
}

}  // namespace cme
