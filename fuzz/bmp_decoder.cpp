// Feeds arbitrary bytes to the BMP decoder: it must never read out of bounds, and whatever it
// makes must be a complete image.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/textures/bmp_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  cme::Texture texture;
  // A smaller limit than the program's keeps every run fast; the checks are the same.
  cme::DecodeBmp(texture, std::span<const std::uint8_t>(data, size),
                 cme::DecodeLimits{.maxTexels = std::int64_t{1} << 18});
  if (texture.width < 1 || texture.height < 1 ||
      texture.texels.size() != static_cast<std::size_t>(texture.width) * texture.height)
    std::abort();
  return 0;
}
