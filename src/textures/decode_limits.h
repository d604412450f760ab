// How large an image the texture decoders agree to build. A header of a few bytes can claim a
// 32767 x 32767 picture (four gigabytes of texels); such a claim is treated like a lack of memory,
// so a damaged file costs a white texel instead of the whole process.
#pragma once

#include <cstdint>

namespace cme {

struct DecodeLimits {
  // 8192 x 8192 texels (256 MB): far beyond any texture a model of the game uses.
  std::int64_t maxTexels = std::int64_t{1} << 26;

  bool accepts(std::int64_t width, std::int64_t height) const {
    return width >= 1 && height >= 1 && width <= maxTexels / height;
  }
};

}  // namespace cme
