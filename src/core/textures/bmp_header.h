// The leading headers of a Windows bitmap file: enough to choose a decoder and to size the image.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace cme {

struct BmpHeader {
  std::uint32_t dataOffset = 0;  // start of the pixel data
  std::uint32_t infoSize = 0;    // size of the info header (12 for OS/2 core headers)
  std::int64_t width = 0;
  std::int64_t height = 0;  // negative: the first row in the file is the top row
  std::uint16_t bitsPerPixel = 0;
  std::uint32_t compression = 0;  // 0 none, 1 RLE8, 2 RLE4, 3 bit fields
  std::uint32_t colorsUsed = 0;   // 0: the full palette of 2^bitsPerPixel entries
  std::size_t paletteOffset = 0;
  std::size_t paletteEntrySize = 4;  // 3 for OS/2 core headers
};

inline constexpr std::uint32_t kBmpRle8 = 1;
inline constexpr std::uint32_t kBmpRle4 = 2;

// nullopt when the bytes do not start with a complete bitmap file and info header.
std::optional<BmpHeader> ParseBmpHeader(std::span<const std::uint8_t> bytes);

}  // namespace cme
