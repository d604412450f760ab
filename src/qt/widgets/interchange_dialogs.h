// The dialogs of File > Import...: the choice of axes and texture conversion before a model of
// another tool is read, and the report of what a reader converted, passed over or repaired.
#pragma once

#include <QDialog>

#include "core/formats/import_report.h"
#include "core/interchange/model_import.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QTreeWidget;

namespace cme {

// File filters of the import and export file dialogs.
inline constexpr const char* kImportFilter =
    "Models of other tools|*.obj;*.gltf;*.glb;*.fbx;*.dae;*.3ds;*.ply;*.stl;*.lwo|"
    "Wavefront OBJ|*.obj|glTF 2.0|*.gltf;*.glb|FBX|*.fbx|COLLADA|*.dae|3D Studio|*.3ds|"
    "PLY|*.ply|STL|*.stl|LightWave|*.lwo";
inline constexpr const char* kExportFilter =
    "glTF 2.0|*.gltf|glTF 2.0 binary|*.glb|Wavefront OBJ|*.obj|DirectX text|*.x";
inline constexpr const char* kExportDefaultExt = ".gltf";

class ImportDialog : public QDialog {
  Q_OBJECT
 public:
  explicit ImportDialog(QWidget* parent = nullptr);

  // The choices, for a model read from `fileName` (converted textures go beside it).
  ImportOptions options() const;
  void setOptions(const ImportOptions& options);

 private:
  QComboBox* axes_ = nullptr;
  QCheckBox* tga_ = nullptr;
};

// Every note of a report, one row each: where in the file, what happened, and the text.
class ImportReportDialog : public QDialog {
  Q_OBJECT
 public:
  explicit ImportReportDialog(QWidget* parent = nullptr);

  void showReport(const std::string& fileName, const ImportReport& report);

  QTreeWidget* notes() const { return notes_; }
  // The summary and the selected notes (or all), one a line, their columns between tabs.
  QString text() const;
  QLabel* summary() const { return summary_; }

 private:
  QLabel* summary_ = nullptr;
  QTreeWidget* notes_ = nullptr;
};

// The status-bar line for a model a reader other than the strict one read ("" for the strict
// one): which reader, and how many notes.
std::string ReaderStatusText(const ImportReport& report);

}  // namespace cme
