// TGA decoding. Multi-byte header fields are little-endian; width and height are signed 16-bit.
#include "core/textures/tga_decoder.h"

#include "core/textures/byte_reader.h"
#include "core/textures/texture_file.h"

namespace cme {

namespace {

constexpr std::size_t kHeaderSize = 18;
constexpr std::uint8_t kUncompressedTrueColour = 2;
constexpr std::uint8_t kTopRowFirst = 0x20;

// A 5-bit channel spread over 0..255 by truncating division, so 1 becomes 8 and 31 becomes 255.
std::uint8_t Expand5(unsigned v) { return static_cast<std::uint8_t>(v * 255 / 31); }

// Green straddles the two bytes: b1 holds its upper two bits and b0 its lower three. With b0 =
// 0xE0 and b1 = 0x03 it is 3 * 8 + 7 = 31, which expands to 255.
Texel Pixel16(std::uint8_t b0, std::uint8_t b1) {
  // ARRRRRGG GGGBBBBB as a little-endian word; the attribute bit is not an alpha.
  const unsigned blue = b0 & 0x1Fu;
  const unsigned green = ((b1 & 0x03u) * 8) + ((b0 & 0xE0u) / 32);
  const unsigned red = (b1 & 0x7Cu) / 4;
  return Texel{Expand5(red), Expand5(green), Expand5(blue), 255};
}

}  // namespace

void DecodeTga(Texture& texture, std::span<const std::uint8_t> bytes, const DecodeLimits& limits) {
  if (bytes.size() < kHeaderSize) {
    SetSize(texture, 1, 1);
    return;
  }
  const ByteReader header(bytes);
  const std::uint8_t idLength = header.at8(0);
  const std::uint8_t colourMapType = header.at8(1);
  const std::uint8_t imageType = header.at8(2);
  const std::uint16_t colourMapLength = header.le16At(5);
  const std::uint8_t colourMapEntryBits = header.at8(7);
  const int width = static_cast<std::int16_t>(header.le16At(12));
  const int height = static_cast<std::int16_t>(header.le16At(14));
  const std::uint8_t depth = header.at8(16);
  const bool topRowFirst = (header.at8(17) & kTopRowFirst) != 0;

  // The depth test must come first: it leaves only 2, 3 or 4 as the divisor below. The quotient is
  // the number of texels the file has room for, so 300 bytes after the header at 24 bits make 100.
  if (imageType != kUncompressedTrueColour || (depth != 16 && depth != 24 && depth != 32) ||
      !limits.accepts(width, height,
                      static_cast<std::int64_t>((bytes.size() - kHeaderSize) / (depth / 8u)))) {
    SetSize(texture, 1, 1);
    return;
  }
  SetSize(texture, width, height);

  // The pixels follow the id field and any colour map: an id of 10 bytes and 256 map entries of 24
  // bits put them at 18 + 10 + 768 = 796.
  std::size_t offset = kHeaderSize + idLength;
  if (colourMapType != 0) offset += std::size_t{colourMapEntryBits / 8u} * colourMapLength;
  // Without this return the unsigned subtraction below would wrap round to a huge count.
  if (offset >= bytes.size()) return;

  const std::size_t bytesPerPixel = depth / 8u;
  const std::size_t pixelCount = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // Whole pixels only; a partial one at the end is dropped.
  std::size_t available = (bytes.size() - offset) / bytesPerPixel;
  if (available > pixelCount) available = pixelCount;

  const std::uint8_t* p = bytes.data() + offset;
  for (std::size_t i = 0; i < available; ++i, p += bytesPerPixel) {
    const int row = static_cast<int>(i / static_cast<std::size_t>(width));
    const int column = static_cast<int>(i % static_cast<std::size_t>(width));
    // Without the flag the first stored row is the bottom one: at height 4, row 0 goes to y = 3.
    const int y = topRowFirst ? row : height - 1 - row;
    // Stored as blue, green, red; the fourth byte of a 32-bit pixel is stepped over.
    texture.at(column, y) = depth == 16 ? Pixel16(p[0], p[1]) : Texel{p[2], p[1], p[0], 255};
  }
}

}  // namespace cme
