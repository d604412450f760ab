// Windows bitmap files: 1, 4, 8, 16, 24 and 32 bits per pixel, palettised, bit-field and
// run-length coded.
#pragma once

#include <cstdint>
#include <span>

#include "core/scene/texture.h"
#include "core/textures/decode_limits.h"

namespace cme {

// Decodes a whole bitmap file held in memory into `texture`: the red, green and blue of every
// pixel with alpha 255; hasAlpha and glTexture cleared. A damaged or unsupported bitmap leaves
// one white texel.
void DecodeBmp(Texture& texture, std::span<const std::uint8_t> bytes,
               const DecodeLimits& limits = {});

}  // namespace cme
