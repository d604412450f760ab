// Texture images placed beside a model file that is written: the copies Save and Export make
// and the images converted to TGA. One rule for all of them: a texture file is only ever
// created new, never over a file and never through a link. A file that already has the name
// (in any letter case, as textures are found) and holds the same bytes is used as it is; a
// different one keeps its name, and the new file takes the first free one of "wood-2.tga",
// "wood-3.tga", ... beside it, which the model then names instead.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/scene/material.h"

namespace cme {

// Whether the two files hold the same bytes; false when either cannot be read.
bool SameBytes(const std::filesystem::path& a, const std::filesystem::path& b);

// The names a texture file tries in turn: `name` for n = 1, then "wood-2.tga", "wood-3.tga", ...
std::string CandidateTextureName(const std::string& name, int n);

struct PlacedTexture {
  std::string name;   // relative to the folder: the name asked for, or the free one taken
  std::string path;   // the file that holds the image; empty when it could not be placed
  bool made = false;  // a new file was written (false: an equal one was there)
  std::string error;  // why it could not be placed
};

// Places an image, written through `write`, as `name` (a relative UTF-8 name) in `folder`.
// `source`, when given, is a file with the same bytes (the image being copied), which saves
// writing anything when an equal file is there already.
PlacedTexture PlaceTexture(const std::string& folder, const std::string& name,
                           const std::function<bool(std::FILE*)>& write,
                           const std::string& source = {});
// The same for a copy of the file `source`.
PlacedTexture CopyTexture(const std::string& source, const std::string& folder,
                          const std::string& name);

// What became of one image the materials name.
struct TextureCopy {
  std::string named;  // the name the materials gave it
  std::string name;   // the name they give it now (different after a clash or as a bare name)
  PlacedTexture placed;
  std::string refused;  // why it was not copied, when it was found but not copied
};

// How the names of the copies are made.
enum class CopyNames {
  Bare,      // by the file name alone, beside the written file (what the game's files hold)
  Relative,  // as the model names them, folders included, below the written file's folder;
             // names with their own root are left alone, names that lead above it refused
};

// Copies every image the materials name, found from `sourceFolder` (the model's own folder)
// as the views find them, into `folder` by the rule above. Images that are not found are
// passed over. `names` gets, per material, the name it must give for its copy to be found
// (its own name when that still finds it).
std::vector<TextureCopy> CopyTexturesInto(const std::vector<MaterialData>& materials,
                                          const std::string& sourceFolder,
                                          const std::string& folder, CopyNames rule,
                                          std::vector<std::string>& names);

}  // namespace cme
