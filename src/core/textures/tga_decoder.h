// Truevision TGA files: uncompressed true-colour images (type 2) of 16, 24 or 32 bits per pixel.
#pragma once

#include <cstdint>
#include <span>

#include "core/scene/texture.h"
#include "core/textures/decode_limits.h"

namespace cme {

// Decodes a whole TGA file held in memory into `texture`. Anything that is not a readable
// uncompressed true-colour image leaves one white texel; pixel data that ends early leaves the
// rest of the image white. The alpha of 32-bit files is ignored, so hasAlpha stays false.
void DecodeTga(Texture& texture, std::span<const std::uint8_t> bytes,
               const DecodeLimits& limits = {});

}  // namespace cme
