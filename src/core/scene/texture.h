// A decoded texture image. Decoding lives in textures/; the record lives here because every
// material refers to one.
#pragma once

#include <cstdint>
#include <vector>

namespace cme {

// Red, green, blue, alpha: also the byte order handed to OpenGL as RGBA.
struct Texel {
  std::uint8_t r = 255, g = 255, b = 255, a = 255;
  friend bool operator==(const Texel&, const Texel&) = default;
};

struct Texture {
  // The image column by column: texel (x, y) is texels[x * height + y], x = 0 at the left and
  // y = 0 at the top.
  std::vector<Texel> texels = std::vector<Texel>(1);
  int width = 1;
  int height = 1;
  bool hasAlpha = false;
  unsigned glTexture = 0;  // the OpenGL texture object made from this image, 0 until then
  // The last LoadTexture into it found no file of the name (the image is one white texel).
  bool fileMissing = false;

  Texel& at(int x, int y) { return texels[static_cast<std::size_t>(x) * height + y]; }
  const Texel& at(int x, int y) const { return texels[static_cast<std::size_t>(x) * height + y]; }
};

}  // namespace cme
