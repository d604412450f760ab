// The check every texture decoder's fuzzer makes: whatever the decoder makes of the bytes must be
// a complete image (reading out of bounds is for the sanitizers to find).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/scene/texture.h"
#include "core/textures/decode_limits.h"

namespace cme::fuzz {

using TextureDecoder = void (*)(Texture&, std::span<const std::uint8_t>, const DecodeLimits&);

inline int DecodeAndCheck(TextureDecoder decode, const std::uint8_t* data, std::size_t size) {
  Texture texture;
  // A smaller limit than the program's keeps every run fast; the checks are the same.
  decode(texture, std::span<const std::uint8_t>(data, size),
         DecodeLimits{.maxTexels = std::int64_t{1} << 18});
  if (texture.width < 1 || texture.height < 1 ||
      texture.texels.size() != static_cast<std::size_t>(texture.width) * texture.height)
    std::abort();
  return 0;
}

}  // namespace cme::fuzz
