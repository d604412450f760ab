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

void TMDIChild::ImportModel(const std::string& name, const ImportOptions& options) {
  ImportReport report;
  const std::string folder = Utf8FromPath(PathFromUtf8(name).parent_path());
  LoadResult result = ImportModelFile(name, Data, report, options);
  Data.textureFolder = options.textureFolder.empty() ? folder : options.textureFolder;
  if (!result.caption.empty() || !result.text.empty()) {
    const std::string why = result.status == LoadStatus::NotValid && !result.reason.empty()
                                ? "\n" + result.reason
                                : std::string();
    app_.ports.messages.ShowMessage(result.text + why, result.caption);
  }
  if (!markNothingRead(result.status)) {
    // A new model made from the file: Save asks for an .xsi name beside it.
    FileName = WithXsiExtension(name);
    Data.Untitled = true;
    Data.Modified = true;
  }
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
