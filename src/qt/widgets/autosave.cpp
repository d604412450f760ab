#include "qt/widgets/autosave.h"

#include <QSettings>
#include <QStatusBar>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "core/base/file_names.h"
#include "qt/widgets/main_form.h"
#include "qt/widgets/mdi_child.h"

namespace cme {

int AutosaveInterval(QStringList& arguments) {
  // The editor's one settings file, shared with its other settings.
  const QSettings settings("Corvanta", "Corvanta Model Editor");
  int seconds = settings.value("autosave/interval", kDefaultAutosaveSeconds).toInt();
  const qsizetype at = arguments.indexOf("--autosave-interval");
  if (at >= 0) {
    bool ok = false;
    const int given = at + 1 < arguments.size() ? arguments[at + 1].toInt(&ok) : 0;
    if (ok && given >= 0) {
      seconds = given;
    } else {
      std::fprintf(stderr, "--autosave-interval takes a number of seconds; using %d\n", seconds);
    }
    arguments.remove(at, at + 1 < arguments.size() ? 2 : 1);
  }
  return seconds;
}

Autosave::Autosave(TMainForm& form, MessagePort& messages, const std::string& recoveryRoot,
                   int intervalSeconds)
    : form_(form), messages_(messages), session_(recoveryRoot) {
  connect(&timer_, &QTimer::timeout, this, &Autosave::SaveNow);
  connect(&form, &TMainForm::beforeImport, this, [this] {
    SaveNow();
    Flush();
  });
  if (intervalSeconds > 0) timer_.start(std::chrono::seconds(intervalSeconds));
}

Autosave::~Autosave() {
  // At a normal end every window has been asked; those that went keep no copy. Windows still
  // open (and modified) keep theirs.
  dropClosed();
}

void Autosave::dropClosed() {
  // A closed window leaves the window list at once but is deleted only when the event loop
  // comes round again, which at the end of a run it may not.
  for (const auto& [child, slot] : slots_) {
    if (child->isClosing()) drop(slot);
  }
}

int Autosave::slotOf(TMDIChild* child) {
  const auto it = slots_.find(child);
  if (it != slots_.end()) return it->second;
  const int slot = nextSlot_++;
  slots_[child] = slot;
  connect(child, &TMDIChild::saved, this, [this, slot] { drop(slot); });
  connect(child, &QObject::destroyed, this, [this, slot, child] {
    drop(slot);
    slots_.erase(child);
  });
  return slot;
}

void Autosave::write(TMDIChild* child, int slot) {
  RecoveryManifest manifest;
  // The next start may run in another folder.
  std::error_code ec;
  const std::filesystem::path absolute =
      std::filesystem::absolute(PathFromUtf8(child->FileName), ec);
  manifest.originalPath =
      child->Data.Untitled || ec ? child->FileName : Utf8FromPath(absolute.lexically_normal());
  manifest.title = child->windowTitle().toStdString();
  manifest.untitled = child->Data.Untitled;
  manifest.savedAt = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  written_[slot] = true;
  const QString title = child->windowTitle();
  writer_.Write(slot, static_cast<const Model&>(child->Data), std::move(manifest),
                [this, title](bool written) {
                  if (written) return;
                  // Not a message box: it would come back at every tick.
                  QMetaObject::invokeMethod(
                      this,
                      [this, title] {
                        form_.statusBar()->showMessage(
                            QString("Unable to write the recovery copy of %1").arg(title));
                      },
                      Qt::QueuedConnection);
                });
}

void Autosave::drop(int slot) {
  if (written_.erase(slot)) writer_.Remove(slot);
}

void Autosave::SaveNow() {
  dropClosed();
  for (TMDIChild* child : form_.children()) {
    const int slot = slotOf(child);
    const DataHandler& data = child->Data;
    // A new window with nothing in it is "modified" only by name: there is nothing to lose.
    const bool empty =
        data.Untitled && data.root.children.empty() && !data.root.hasMesh && data.materials.empty();
    if (data.Modified && !empty && !child->isClosing()) {
      write(child, slot);
    } else {
      drop(slot);
    }
  }
}

TMDIChild* Autosave::Restore(const LeftCopy& copy) {
  TMDIChild* child = form_.AddModelWindow(QString::fromStdString(copy.manifest.title));
  child->FileName = copy.manifest.originalPath;
  const LoadResult result = ReadLeftCopy(copy, child->Data);
  child->Data.textureFolder = Utf8FromPath(PathFromUtf8(copy.manifest.originalPath).parent_path());
  if (result.status != LoadStatus::Loaded) {
    messages_.ShowMessage(result.text, result.caption);
    child->Data.Untitled = true;
    child->ShowLoadedModel();
    return child;
  }
  child->Data.Untitled = copy.manifest.untitled;
  child->Data.Modified = true;
  child->ShowLoadedModel();
  write(child, slotOf(child));
  writer_.Discard(copy);  // once this run's copy is written
  return child;
}

}  // namespace cme
