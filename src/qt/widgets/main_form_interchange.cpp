// File > Import... and File > Export...: models of other 3D tools in and out.
#include <QCoreApplication>
#include <QDir>
#include <filesystem>

#include "core/base/file_names.h"
#include "core/formats/format_constants.h"
#include "core/formats/write_losses.h"
#include "core/interchange/model_export.h"
#include "core/interchange/model_import.h"
#include "qt/widgets/interchange_dialogs.h"
#include "qt/widgets/main_form.h"
#include "qt/widgets/mdi_child.h"
#include "qt/widgets/model_loading.h"

namespace cme {

ImportDialog& TMainForm::importDialog() {
  if (!import_) import_ = new ImportDialog(this);
  return *import_;
}

void TMainForm::FileImportExecute() {
  ports_.files.SetNextTitle("Import");
  const std::optional<std::string> name = ports_.files.OpenFileName(kImportFilter, "");
  if (!name) return;
  ImportFile(QString::fromStdString(*name));
}

void TMainForm::ImportFile(const QString& path) {
  const std::string name = path.toStdString();
  // A DirectX or dotXSI file chosen here opens as File > Open would open it.
  if (!IsForeignModelFile(name)) {
    OpenModelWindowLater(path);
    return;
  }
  if (importDialog().exec() != QDialog::Accepted) return;
  // Work not saved yet is kept in a recovery copy first, whatever the import does.
  emit beforeImport();
  ImportOptions options = importDialog().options();
  options.importer = ImporterTool();
  Model model;
  ImportReport report;
  LoadResult result;
  RunShowingProgress(
      this, path,
      [&] {
        result = ImportModelFile(name, model, report, options);
        return true;
      },
      "Importing %1");
  if (result.status != LoadStatus::Loaded && result.status != LoadStatus::EndedEarly) {
    // Nothing was read: the windows stay as they were, and the message says why.
    const std::string why = result.reason.empty() ? std::string() : "\n" + result.reason;
    ports_.messages.ShowMessage(
        result.text.empty() ? name + why : result.text + why,
        result.caption.empty() ? std::string(kUnableToOpen) : result.caption);
    return;
  }
  TMDIChild* child = AddModelWindow(path);
  child->ShowImportedModel(name, options, std::move(model), result, report);
  RememberFile(path);
}

std::string ImporterTool() {
#ifdef Q_OS_WIN
  const QString tool = "corvanta-model.exe";
#else
  const QString tool = "corvanta-model";
#endif
  return QDir(QCoreApplication::applicationDirPath()).filePath(tool).toStdString();
}

void TMainForm::FileExportExecute() {
  TMDIChild* child = activeChild();
  if (!child) return;
  const std::string initial =
      Utf8FromPath(PathFromUtf8(child->FileName).replace_extension(kExportDefaultExt));
  ports_.files.SetNextTitle("Export");
  const std::optional<std::string> name =
      ports_.files.SaveFileName(kExportFilter, kExportDefaultExt, initial);
  if (!name) return;
  if (!IsExportFile(*name)) {
    ports_.messages.ShowMessage(*name, "Export writes .gltf, .glb, .obj and .x files");
    return;
  }
  // What the file cannot hold is said before anything is written.
  const std::vector<ImportNote> losses = ExportLosses(child->Data, *name);
  std::string doing = "Exporting as ";
  doing += Utf8FromPath(PathFromUtf8(*name).extension());
  const std::string summary = LossSummary(doing, losses);
  if (!summary.empty() &&
      ports_.messages.AskYesNoCancel(summary + "\n\nExport anyway?", "Export") != Answer::Yes) {
    return;
  }
  const ExportResult result = ExportModelFile(child->Data, *name, {child->Data.textureFolder});
  if (!result.ok) {
    ports_.messages.ShowMessage(*name + "\n" + result.error, std::string(kUnableToSave));
    return;
  }
  // The losses were said before; what is left is about the textures copied.
  std::string notes;
  for (std::size_t i = losses.size(); i < result.notes.size(); ++i) {
    notes += '\n';
    notes += NoteText(result.notes[i]);
  }
  if (!notes.empty()) ports_.messages.ShowMessage(*name + notes, "Exported");
}

}  // namespace cme
