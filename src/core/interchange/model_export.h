// Writing a model for other tools, by the output's extension: glTF 2.0 (.gltf with its .bin,
// or .glb), Wavefront OBJ with its MTL, DirectX text (.x) and dotXSI (.xsi). The model is turned
// from the game's left-handed, Y-up axes to the right-handed, Y-up ones of glTF and OBJ.
#pragma once

#include <string>
#include <vector>

#include "core/formats/import_report.h"
#include "core/scene/model.h"

namespace cme {

// True for .gltf, .glb, .obj, .x and .xsi (any case).
bool IsExportFile(const std::string& fileName);

struct ExportResult {
  bool ok = false;
  std::string error;  // why nothing was written
  // What the format could not hold, or held another way (ExportLosses), then the textures
  // copied beside the file.
  std::vector<ImportNote> notes;
};

struct ExportOptions {
  // The folder the model's textures are found in (the model's own folder). When given, the
  // images the model names are copied beside the exported file by the rule of texture_placing.h
  // (never over a file: a copy whose name is taken by a different file takes a free one, which
  // the exported file names), and the notes say which; when empty, the file only names them.
  std::string textureFolder;
};

// What writing `model` to `fileName` leaves out or writes another way (write_losses.h), known
// before anything is written.
std::vector<ImportNote> ExportLosses(const Model& model, const std::string& fileName);

ExportResult ExportModelFile(const Model& model, const std::string& fileName,
                             const ExportOptions& options = {});

}  // namespace cme
