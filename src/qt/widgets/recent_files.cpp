/*
 * Stores the recent-file list, the last folder and the main window's geometry under separate keys
 * of one QSettings store, which each function opens afresh, so nothing is cached here and a change
 * to the list starts from what is stored at that moment.
 */
#include "qt/widgets/recent_files.h"

#include <QFileInfo>
#include <QSettings>

namespace cme {

namespace {

constexpr const char* kRecentKey = "recentFiles";
constexpr const char* kFolderKey = "lastFolder";
constexpr const char* kGeometryKey = "mainWindow/geometry";

// The same place whatever the executable is called (the tests are other programs).
QSettings Settings() { return QSettings("Corvanta", "Corvanta Model Editor"); }

QString Absolute(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

}  // namespace

QStringList RecentFiles() {
  QStringList list = Settings().value(kRecentKey).toStringList();
  while (list.size() > kMaxRecentFiles) list.removeLast();
  return list;
}

void RememberRecentFile(const QString& path) {
  const QString absolute = Absolute(path);
  QStringList list = RecentFiles();
  // Entries are compared as plain strings, which is why the path is made absolute first, here and
  // in ForgetRecentFile. Removing before prepending moves a known file to the front instead of
  // listing it twice.
  list.removeAll(absolute);
  list.prepend(absolute);
  while (list.size() > kMaxRecentFiles) list.removeLast();
  Settings().setValue(kRecentKey, list);
}

void ForgetRecentFile(const QString& path) {
  QStringList list = RecentFiles();
  list.removeAll(Absolute(path));
  Settings().setValue(kRecentKey, list);
}

void ClearRecentFiles() { Settings().remove(kRecentKey); }

QString LastFolder() { return Settings().value(kFolderKey).toString(); }

void RememberFolderOf(const QString& path) {
  Settings().setValue(kFolderKey, QFileInfo(path).absolutePath());
}

QByteArray SavedMainGeometry() { return Settings().value(kGeometryKey).toByteArray(); }

void SaveMainGeometry(const QByteArray& geometry) { Settings().setValue(kGeometryKey, geometry); }

}  // namespace cme
