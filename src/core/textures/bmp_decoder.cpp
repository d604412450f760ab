// Bitmap decoding: run-length bitmaps by our own decoder, every other kind through stb_image.
// The header is checked here first so that stb never allocates an image the limits refuse.
#include "core/textures/bmp_decoder.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "core/textures/bmp_header.h"
#include "core/textures/bmp_rle_decoder.h"
#include "core/textures/texture_file.h"

// The only unit that compiles stb_image's bitmap reader; static so that it cannot clash with the
// copy that reads PNG files.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
// The library's own code trips GCC's flow analysis under the sanitizers; keep our warnings on.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace cme {

namespace {

bool DecodeWithStb(Texture& texture, std::span<const std::uint8_t> bytes) {
  int width = 0, height = 0, channels = 0;
  const std::unique_ptr<stbi_uc, decltype(&stbi_image_free)> rgb(
      stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height,
                            &channels, 3),
      &stbi_image_free);
  if (!rgb || width < 1 || height < 1) return false;
  SetSize(texture, width, height);
  const stbi_uc* p = rgb.get();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x, p += 3) texture.at(x, y) = Texel{p[0], p[1], p[2], 255};
  return true;
}

// stb_image reads the bytes missing from a file that ends early as zeros; those pixels are
// whitened, as in every other texture whose file ends early.
void WhitenMissingPixels(Texture& texture, std::size_t fileSize, const BmpHeader& header) {
  const std::int64_t bits = header.bitsPerPixel;
  const std::int64_t stride = (texture.width * bits + 31) / 32 * 4;
  const std::int64_t dataEnd = header.dataOffset + stride * texture.height;
  if (static_cast<std::int64_t>(fileSize) >= dataEnd) return;
  for (int row = 0; row < texture.height; ++row) {
    const std::int64_t rowStart = header.dataOffset + std::int64_t{row} * stride;
    const int y = header.height > 0 ? texture.height - 1 - row : row;
    for (int x = texture.width - 1; x >= 0; --x) {
      const std::int64_t lastByte = rowStart + ((x + 1) * bits + 7) / 8 - 1;
      if (lastByte < static_cast<std::int64_t>(fileSize)) break;
      texture.at(x, y) = Texel{};
    }
  }
}

}  // namespace

void DecodeBmp(Texture& texture, std::span<const std::uint8_t> bytes, const DecodeLimits& limits) {
  const auto header = ParseBmpHeader(bytes);
  const std::int64_t height = header ? std::abs(header->height) : 0;
  // Uncompressed rows hold their texels' bits; a run-length pair of 2 bytes at most 255 texels.
  const bool runLength =
      header && (header->compression == kBmpRle8 || header->compression == kBmpRle4);
  const std::int64_t data = header && header->dataOffset < bytes.size()
                                ? static_cast<std::int64_t>(bytes.size() - header->dataOffset)
                                : 0;
  const std::int64_t texelsInFile = !header     ? 0
                                    : runLength ? data / 2 * 255
                                                : data * 8 / std::max<int>(1, header->bitsPerPixel);
  if (!header || !limits.accepts(header->width, height, texelsInFile) || bytes.size() > INT32_MAX) {
    SetSize(texture, 1, 1);
    return;
  }
  bool decoded = false;
  if (header->compression == kBmpRle8 || header->compression == kBmpRle4) {
    // Run-length bitmaps are always stored bottom row first; a top-down one is damaged.
    if (header->height > 0 && header->dataOffset <= bytes.size()) {
      SetSize(texture, static_cast<int>(header->width), static_cast<int>(height));
      decoded = DecodeBmpRle(texture, bytes, *header);
    }
  } else {
    decoded = DecodeWithStb(texture, bytes);
    if (decoded) WhitenMissingPixels(texture, bytes.size(), *header);
  }
  if (!decoded) SetSize(texture, 1, 1);
}

}  // namespace cme
