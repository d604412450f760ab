// Reading texture image files (TGA, PIC, Windows bitmaps) into Texture records.
#pragma once

#include <optional>
#include <string>

#include "render/canvas/image.h"
#include "scene/texture.h"

namespace cme {

// Fills `texture` from the file and returns it. Always leaves a usable image of at least 1 by 1;
// whatever cannot be read becomes one opaque white texel. A name without extension is completed
// by the first of ".PIC", ".TGA", ".BMP" that exists; names match files in any letter case. A
// file of another kind (not .BMP, .TGA, .PIC, .ICO, .WMF, .EMF) leaves the texture as it was.
Texture& LoadTexture(Texture& texture, const std::string& fileName);

// Replaces the image by width x height opaque white texels; clears hasAlpha and glTexture.
// Sizes below 1 count as 1.
void SetSize(Texture& texture, int width, int height);

// The texture as an image (alpha dropped).
Image TextureToBitmap(const Texture& texture);

// The file LoadTexture reads for `fileName`: its path on disk and the extension that chooses
// the decoder, upper case with its dot (".PIC" for a probed "wood" found as "wood.pic"; empty
// for a name without extension that no probe completes but that exists as it is). nullopt when
// no such file exists, in which case LoadTexture gives one white texel. Callers that look for a
// texture in several folders use it to pick the folder.
struct TextureFileMatch {
  std::string path;
  std::string extension;
};
std::optional<TextureFileMatch> FindTextureFile(const std::string& fileName);

// The name to load a model's texture by: the file beside the model (in `folder`) when the
// lookup above finds it there, otherwise the name itself, which the current directory resolves.
std::string ResolveTextureName(const std::string& folder, const std::string& name);

}  // namespace cme
