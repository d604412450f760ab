// Opening any model file: DirectX and dotXSI through OpenModelFile, the formats of other 3D
// tools (OBJ, glTF, FBX, COLLADA, 3DS, PLY, STL, LightWave) through Assimp. The model ends in the
// state the strict reader leaves it in: materials merged, textures loaded, derived data
// computed, addresses refreshed, the root selected and every other frame marked below it.
#pragma once

#include <string>
#include <vector>

#include "core/formats/directx/model_open.h"
#include "core/formats/import_report.h"
#include "core/interchange/axes.h"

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
};

// True for the extensions that go to Assimp (any case): .obj .gltf .glb .fbx .dae .3ds .ply
// .stl .lwo.
bool IsForeignModelFile(const std::string& fileName);

// Loads `fileName` into the fresh `model`. For a foreign file `report.reader` is "assimp" and the
// notes say which change of axes was made and which textures were converted or cannot be read;
// a file Assimp cannot read is NotValid, with Assimp's message as the reason.
LoadResult ImportModelFile(const std::string& fileName, Model& model, ImportReport& report,
                           const ImportOptions& options = {});

}  // namespace cme
