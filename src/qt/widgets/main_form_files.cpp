// How files reach the main window besides Open: File > Recent Files, drag and drop, and what the
// window remembers between runs (the recent files, the last folder, its geometry).
#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include "core/formats/format_constants.h"
#include "core/interchange/model_import.h"
#include "qt/widgets/main_form.h"
#include "qt/widgets/mdi_child.h"
#include "qt/widgets/recent_files.h"

namespace cme {

namespace {

// The model files among the dropped URLs, in their order.
QStringList DroppedModels(const QMimeData* mime) {
  QStringList paths;
  if (!mime || !mime->hasUrls()) return paths;
  for (const QUrl& url : mime->urls()) {
    const QString path = url.toLocalFile();
    // toLocalFile() gives an empty string for a URL that is not a local file, such as a web link,
    // so those drop out here along with files of other kinds.
    if (!path.isEmpty() && ReaderPathFor(path.toStdString()) == ReaderPath::Model) paths << path;
  }
  return paths;
}

}  // namespace

void TMainForm::buildRecentMenu(QMenu& file) {
  recentMenu_ = file.addMenu("Recent &Files");
  recentMenu_->setObjectName("RecentFilesMenu");
  connect(recentMenu_, &QMenu::aboutToShow, this, &TMainForm::fillRecentMenu);
  // Filled at once as well as on aboutToShow, because fillRecentMenu() also decides whether the
  // submenu is enabled, and a disabled one cannot be opened to trigger a refill.
  fillRecentMenu();
}

void TMainForm::fillRecentMenu() {
  recentMenu_->clear();
  const QStringList files = RecentFiles();
  int number = 1;
  for (const QString& path : files) {
    // Entries 1 to 9 use their own digit as the access key; the tenth reads "10" with 0 as its
    // key.
    const QString key = number < 10 ? QString("&%1").arg(number) : QString("1&0");
    QAction* item = recentMenu_->addAction(QString("%1 %2").arg(key, path));
    item->setData(path);
    item->setStatusTip(path);
    connect(item, &QAction::triggered, this, [this, path] { OpenRecentFile(path); });
    ++number;
  }
  if (!files.isEmpty()) {
    recentMenu_->addSeparator();
    recentMenu_->addAction("&Clear Recent Files", this, [this] {
      ClearRecentFiles();
      fillRecentMenu();
    });
  }
  recentMenu_->menuAction()->setEnabled(!files.isEmpty());
}

// The existence check comes first, so a vanished file is forgotten and reported without an import
// dialog or a model window opening for it.
void TMainForm::OpenRecentFile(const QString& path) {
  if (!QFileInfo::exists(path)) {
    ForgetRecentFile(path);
    ports_.messages.ShowMessage(path.toStdString(), "File not found");
    fillRecentMenu();
    return;
  }
  // An imported file is imported again.
  if (IsForeignModelFile(path.toStdString())) {
    ImportFile(path);
    return;
  }
  OpenModelWindowLater(path);
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
  // Qt delivers the drop only if the drag was accepted here, so a drag with no model file is
  // refused from the start.
  if (!DroppedModels(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event) {
  const QStringList paths = DroppedModels(event->mimeData());
  if (paths.isEmpty()) return;
  event->acceptProposedAction();
  for (const QString& path : paths) OpenModelWindowLater(path);
}

bool TMainForm::restoreSavedGeometry() {
  const QByteArray geometry = SavedMainGeometry();
  // False both when nothing was saved and when Qt rejects the saved bytes.
  return !geometry.isEmpty() && restoreGeometry(geometry);
}

}  // namespace cme
