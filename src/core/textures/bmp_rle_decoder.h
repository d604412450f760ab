// Run-length coded Windows bitmaps (RLE8 and RLE4), which stb_image does not read.
#pragma once

#include <cstdint>
#include <span>

#include "core/scene/texture.h"
#include "core/textures/bmp_header.h"

namespace cme {

// Decodes the pixel data of an RLE8 or RLE4 bitmap into `texture`, which already has the
// bitmap's size and is white. Pixels that the data skips (by a jump or an early end of line) or
// never reaches stay white. False when the header does not describe a run-length bitmap.
bool DecodeBmpRle(Texture& texture, std::span<const std::uint8_t> bytes, const BmpHeader& header);

}  // namespace cme
