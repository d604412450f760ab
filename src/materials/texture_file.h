// Reading texture image files (TGA, PIC, Windows bitmaps) into Texture records.
#pragma once

#include <string>

#include "render/canvas/image.h"
#include "scene/texture.h"

namespace cme {

// Fills `texture` from the file and returns it. Always leaves a usable image of at least 1 by 1;
// whatever cannot be read becomes one opaque white texel.
Texture& LoadTexture(Texture& texture, const std::string& fileName);

// Replaces the image by width x height opaque white texels; clears hasAlpha and glTexture.
void SetSize(Texture& texture, int width, int height);

// The texture as an image (alpha dropped).
Image TextureToBitmap(const Texture& texture);

}  // namespace cme
