// Models of other tools in a model window, and the report of what a reader did to a file.
#include <QMainWindow>
#include <QStatusBar>
#include <filesystem>

#include "core/base/file_names.h"
#include "core/edit/model_saving.h"
#include "core/interchange/model_import.h"
#include "qt/widgets/interchange_dialogs.h"
#include "qt/widgets/mdi_child.h"

namespace cme {

void TMDIChild::ShowImportedModel(const std::string& name, const ImportOptions& options,
                                  Model&& imported, const LoadResult& result,
                                  const ImportReport& report) {
  Data.root = std::move(imported.root);
  Data.materials = std::move(imported.materials);
  const std::string folder = Utf8FromPath(PathFromUtf8(name).parent_path());
  Data.textureFolder = options.textureFolder.empty() ? folder : options.textureFolder;
  if (!result.caption.empty() || !result.text.empty()) {
    app_.ports.messages.ShowMessage(result.text, result.caption);
  }
  // A new model made from the file: Save asks for an .xsi name beside it.
  FileName = WithXsiExtension(name);
  setWindowTitle(QString::fromStdString(FileName));  // the name Save proposes
  Data.Untitled = true;
  Data.Modified = true;
  ShowLoadedModel();
  showReport(name, report);
}

void TMDIChild::showReport(const std::string& name, const ImportReport& report) {
  const std::string status = ReaderStatusText(report);
  if (!status.empty()) {
    if (auto* main = qobject_cast<QMainWindow*>(window())) {
      main->statusBar()->showMessage(QString::fromStdString(status));
    }
  }
  if (report.notes.empty()) return;
  if (!report_) report_ = new ImportReportDialog(this);
  report_->showReport(name, report);
}

}  // namespace cme
