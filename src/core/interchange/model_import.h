// Opening any model file: DirectX and dotXSI through OpenModelFile, the formats of other 3D
// tools (OBJ, glTF, FBX, COLLADA, 3DS, PLY, STL, LightWave) through Assimp. The model ends in the
// state the strict reader leaves it in: materials merged, textures loaded, derived data
// computed, addresses refreshed, the root selected and every other frame marked below it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/formats/directx/model_open.h"
#include "core/formats/import_report.h"
#include "core/interchange/axes.h"
#include "core/interchange/child_process.h"

namespace cme {

struct ImportOptions {
  OpenOptions open;                    // for .x and .xsi
  AxesChoice axes = AxesChoice::Auto;  // for the other formats
  // Textures the game cannot read (PNG, JPEG, embedded images) are written as new TGA files into
  // `textureFolder` (the model's own folder when empty), never over a file (a free name when a
  // different file has theirs, see texture_placing.h), and the materials name those instead.
  bool texturesToTga = false;
  // With texturesToTga: nothing is written; the notes say what the conversion would write.
  bool onlySayConversions = false;
  std::string textureFolder;
  // The corvanta-model tool, by which foreign files are read in a child process of their own
  // within `importLimits` (DefaultImportLimits when not given), so that a file that crashes or
  // hangs the library takes only the child with it. Empty: they are read in this process.
  std::string importer;
  std::optional<ChildLimits> importLimits;
};

// The caption of a foreign file whose importer failed.
inline constexpr char kUnableToImport[] = "Unable to import";

// The tool's internal command that reads a foreign file for a parent: `COMMAND --axes A
// [--textures-to DIR | --textures-said DIR] -- FILE` writes the answer (model_transfer.h) to
// standard output (--textures-said: the conversions are only said, nothing is written). It ends
// with kImporterOutOfMemory when the memory it may use runs out.
inline constexpr char kImportForParentCommand[] = "import-for-parent";
inline constexpr int kImporterOutOfMemory = 3;

// A minute and a second per megabyte of the file; 2 GB of memory, or 48 times the file.
ChildLimits DefaultImportLimits(std::uint64_t fileBytes);

// True for the extensions that go to Assimp (any case): .obj .gltf .glb .fbx .dae .3ds .ply
// .stl .lwo.
bool IsForeignModelFile(const std::string& fileName);

// Loads `fileName` into the fresh `model`. For a foreign file `report.reader` is "assimp" and the
// notes say which change of axes was made and which textures were converted or cannot be read;
// a file Assimp cannot read is NotValid, with Assimp's message as the reason. When the child
// importer fails (crashes, runs out of time or memory) the load is NotValid with the caption
// kUnableToImport, the reason "This file made the importer fail: ..." and
// `importerFailure` set; the model is left empty.
LoadResult ImportModelFile(const std::string& fileName, Model& model, ImportReport& report,
                           const ImportOptions& options = {});

// The child's side: reads the foreign file here and returns the answer for the parent.
std::string ImportForParent(const std::string& fileName, const ImportOptions& options);

}  // namespace cme
