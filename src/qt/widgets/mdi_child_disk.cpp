// The model window and its file on disk: another program (or another editor) that writes the
// file is noticed, and the model read again or the user asked, so that neither side's work is
// thrown away unsaid.
#include <QApplication>
#include <QFileSystemWatcher>
#include <QMainWindow>
#include <QStatusBar>

#include "core/base/file_names.h"
#include "core/formats/directx/model_open.h"
#include "qt/widgets/mdi_child.h"

namespace cme {

namespace {

// Writers seldom write a file in one go; the file is looked at once it has been quiet this long.
constexpr int kQuietMs = 300;

constexpr const char* kReloadQuestion =
    "\n\nwas changed by another program. Read it again and lose the changes made here?\n\n"
    "Yes: read the file again (Undo brings these changes back).\nNo: keep this model; a save "
    "asks before it replaces the file.";

}  // namespace

void TMDIChild::watchFile() {
  if (!watcher_) {
    watcher_ = new QFileSystemWatcher(this);
    diskQuiet_.setSingleShot(true);
    diskQuiet_.setInterval(kQuietMs);
    connect(&diskQuiet_, &QTimer::timeout, this, &TMDIChild::CheckFileOnDisk);
    const auto changed = [this] { diskQuiet_.start(); };
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, changed);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, changed);
  }
  const QStringList files = watcher_->files(), folders = watcher_->directories();
  if (!Data.fileIdentity) {
    if (!files.isEmpty()) watcher_->removePaths(files);
    if (!folders.isEmpty()) watcher_->removePaths(folders);
    return;
  }
  const QString file = QString::fromStdString(Data.fileIdentity->path);
  const QString folder = QString::fromStdString(
      Utf8FromPath(std::filesystem::absolute(PathFromUtf8(Data.fileIdentity->path)).parent_path()));
  // A file replaced by a rename is a new file: the watch of the old one is gone.
  if (files != QStringList{file}) {
    if (!files.isEmpty()) watcher_->removePaths(files);
    watcher_->addPath(file);
  }
  if (folders != QStringList{folder}) {
    if (!folders.isEmpty()) watcher_->removePaths(folders);
    watcher_->addPath(folder);
  }
}

void TMDIChild::CheckFileOnDisk() {
  if (closing_ || !Data.fileIdentity) return;
  // Our own write, the question still open, or a dialog that works on the model (the material
  // editor holds its frames): look again afterwards.
  if (saving_ || checkingDisk_ || QApplication::activeModalWidget()) {
    diskQuiet_.start();
    return;
  }
  watchFile();
  const FileIdentity known = *Data.fileIdentity;
  if (SameSizeAndTime(known)) return;
  const std::optional<FileIdentity> now = IdentifyFile(known.path);
  if (!now) return;  // gone or half written: a later change says more
  if (now->size == known.size && now->hash == known.hash) {
    Data.fileIdentity = now;  // touched, not changed
    return;
  }
  if (declined_ && *declined_ == *now) return;
  if (Data.Modified) {
    checkingDisk_ = true;
    const Answer answer =
        app_.ports.messages.AskYesNoCancel(known.path + kReloadQuestion, kChangedOnDisk);
    checkingDisk_ = false;
    if (closing_) return;
    if (answer != Answer::Yes) {
      declined_ = now;
      return;
    }
  }
  reloadFromDisk(*now);
}

void TMDIChild::reloadFromDisk(const FileIdentity& now) {
  Model loaded;
  ImportReport report;
  const LoadResult result = OpenModelFile(now.path, loaded, report);
  if (result.status != LoadStatus::Loaded) {
    showStatus(QString::fromStdString(now.path +
                                      " was changed by another program and could not "
                                      "be read again: " +
                                      result.caption));
    return;
  }
  EndDrags();
  const UndoResult r = Data.Reload(std::move(loaded));
  Data.fileIdentity = now;
  declined_.reset();
  findMissingTextures();
  view.ThreeDDirty = r.redraw3D;
  view.TwoDDirty = r.redraw2D;
  RefreshViews();
  SyncSelection();
  RebuildTree();
  render3d();
  showStatus(QString::fromStdString(now.path + " was changed by another program and read again"));
  emit reloaded();
}

void TMDIChild::showStatus(const QString& text) {
  if (auto* main = qobject_cast<QMainWindow*>(window())) main->statusBar()->showMessage(text);
}

}  // namespace cme
