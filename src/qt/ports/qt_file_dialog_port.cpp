/*
 * Runs Qt's file dialogs for opening and saving. Both methods set up a dialog from the caller's
 * filter, extension and the start folder, then hand it to RunDialog, which returns the chosen path
 * or nothing on cancel.
 */
#include "qt/ports/qt_file_dialog_port.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

namespace cme {

QString QtNameFilters(const std::string& filter) {
  QStringList parts = QString::fromStdString(filter).split('|');
  QStringList filters;
  // Parts come in pairs of label and patterns: "Text|*.txt;*.log" becomes "Text (*.txt *.log)". A
  // last label without patterns is dropped.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(';', ' ');
    filters << parts[i] + " (" + patterns + ")";
  }
  return filters.join(";;");
}

namespace {

QString SuffixOf(const std::string& defaultExt) {
  QString suffix = QString::fromStdString(defaultExt);
  if (suffix.startsWith('.')) suffix.remove(0, 1);
  return suffix;
}

void StartIn(QFileDialog& dialog, const std::string& folder) {
  const QString path = QString::fromStdString(folder);
  // A folder that is empty or no longer exists leaves the dialog where Qt opens it.
  if (!path.isEmpty() && QFileInfo(path).isDir()) dialog.setDirectory(path);
}

std::optional<std::string> RunDialog(QFileDialog& dialog) {
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().first().toStdString();
}

}  // namespace

std::optional<std::string> QtFileDialogPort::OpenFileName(const std::string& filter,
                                                          const std::string& defaultExt) {
  QFileDialog dialog(QApplication::activeWindow());
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  takeTitle(dialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilter(QtNameFilters(filter));
  dialog.setDefaultSuffix(SuffixOf(defaultExt));
  StartIn(dialog, startFolder_);
  return RunDialog(dialog);
}

std::optional<std::string> QtFileDialogPort::SaveFileName(const std::string& filter,
                                                          const std::string& defaultExt,
                                                          const std::string& initialName) {
  QFileDialog dialog(QApplication::activeWindow());
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  takeTitle(dialog);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(QtNameFilters(filter));
  dialog.setDefaultSuffix(SuffixOf(defaultExt));
  dialog.setSizeGripEnabled(true);
  StartIn(dialog, startFolder_);
  if (!initialName.empty()) {
    QFileInfo info(QString::fromStdString(initialName));
    // A bare name (a new model's) is saved in the start folder; a path in its own folder.
    const bool bare = initialName.find_first_of("/\\") == std::string::npos;
    // A bare name resolves to the current directory, which would pass the exists() test and
    // displace the start folder set above; hence the second condition.
    if (info.dir().exists() && !(bare && !startFolder_.empty()))
      dialog.setDirectory(info.absolutePath());
    // Only the file name is passed, so it is taken relative to the directory chosen before.
    dialog.selectFile(info.fileName());
  }
  return RunDialog(dialog);
}

}  // namespace cme
