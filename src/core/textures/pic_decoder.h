// Softimage PIC files: 8-bit channels in chained packets of mixed run-length rows.
#pragma once

#include <cstdint>
#include <span>

#include "core/scene/texture.h"
#include "core/textures/decode_limits.h"

namespace cme {

// One channel packet descriptor, in file order. `size` and `type` are kept but not obeyed: every
// packet is read as 8-bit mixed run-length data, which is what the game's tools write.
struct channelDesc {
  std::uint8_t chained = 0;  // another packet follows
  std::uint8_t size = 0;     // bits per channel
  std::uint8_t type = 0;     // compression type
  std::uint8_t channel = 0;  // 0x80 red, 0x40 green, 0x20 blue, 0x10 alpha
};

// Decodes a whole PIC file held in memory into `texture`. A wrong magic number or id, or a size
// outside 1..32767, leaves one white texel; data that ends early leaves the rest white. hasAlpha
// is set when an alpha byte other than 255 is read.
void DecodePic(Texture& texture, std::span<const std::uint8_t> bytes,
               const DecodeLimits& limits = {});

}  // namespace cme
