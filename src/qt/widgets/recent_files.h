// What the editor remembers between runs, in the platform's settings: the files opened or saved
// lately (newest first, at most kMaxRecentFiles), the folder of the last Open or Save As, and
// the main window's geometry.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace cme {

inline constexpr int kMaxRecentFiles = 10;

QStringList RecentFiles();
// Moves `path` (made absolute) to the front of the list, dropping the oldest beyond the limit.
void RememberRecentFile(const QString& path);
void ForgetRecentFile(const QString& path);
void ClearRecentFiles();

// The folder of the last file chosen in Open or Save As; empty when none was.
QString LastFolder();
void RememberFolderOf(const QString& path);

QByteArray SavedMainGeometry();
void SaveMainGeometry(const QByteArray& geometry);

}  // namespace cme
