// RLE8/RLE4 bitmap decoding. Rows are coded bottom row first; a code pair is either a run
// (count, colour) or an escape (0, 0 end of line; 0, 1 end of bitmap; 0, 2 jump; 0, n literal
// pixels padded to a 16-bit boundary). Runs past the right edge are clipped, not wrapped.
#include "core/textures/bmp_rle_decoder.h"

#include <array>

#include "core/textures/byte_reader.h"

namespace cme {

namespace {

class RleWriter {
 public:
  explicit RleWriter(Texture& texture) : texture_(texture) {}

  bool done() const { return row_ >= texture_.height; }
  void put(const Texel& texel) {
    if (x_ < texture_.width && row_ < texture_.height)
      texture_.at(static_cast<int>(x_), texture_.height - 1 - static_cast<int>(row_)) = texel;
    ++x_;
  }
  void endOfLine() {
    x_ = 0;
    ++row_;
  }
  void jump(int dx, int dy) {
    x_ += dx;
    row_ += dy;
  }

 private:
  Texture& texture_;
  // Wide enough that no sequence of runs and jumps can overflow them.
  std::int64_t x_ = 0;
  std::int64_t row_ = 0;
};

std::array<Texel, 256> ReadPalette(std::span<const std::uint8_t> bytes, const BmpHeader& header) {
  // Indices beyond the stored palette show black, as in the other bitmap kinds.
  std::array<Texel, 256> palette;
  palette.fill(Texel{0, 0, 0, 255});
  std::size_t count =
      header.colorsUsed != 0 ? header.colorsUsed : std::size_t{1} << header.bitsPerPixel;
  if (count > palette.size()) count = palette.size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = header.paletteOffset + i * header.paletteEntrySize;
    if (at + 3 > bytes.size()) break;
    palette[i] = Texel{bytes[at + 2], bytes[at + 1], bytes[at], 255};
  }
  return palette;
}

}  // namespace

bool DecodeBmpRle(Texture& texture, std::span<const std::uint8_t> bytes, const BmpHeader& header) {
  const bool rle8 = header.compression == kBmpRle8 && header.bitsPerPixel == 8;
  const bool rle4 = header.compression == kBmpRle4 && header.bitsPerPixel == 4;
  if (!rle8 && !rle4) return false;
  const std::array<Texel, 256> palette = ReadPalette(bytes, header);

  ByteReader in(bytes, header.dataOffset);
  RleWriter out(texture);
  while (!out.done()) {
    const auto count = in.u8();
    const auto value = in.u8();
    if (!count || !value) break;
    if (*count > 0) {
      for (int i = 0; i < *count; ++i)
        out.put(palette[rle8 ? *value : (i % 2 == 0 ? *value >> 4 : *value & 0x0F)]);
      continue;
    }
    if (*value == 0) {
      out.endOfLine();
    } else if (*value == 1) {
      break;
    } else if (*value == 2) {
      const auto dx = in.u8();
      const auto dy = in.u8();
      if (!dx || !dy) break;
      out.jump(*dx, *dy);
    } else {
      const int pixels = *value;
      const int stored = rle8 ? pixels : (pixels + 1) / 2;
      std::uint8_t byte = 0;
      for (int i = 0; i < pixels; ++i) {
        if (rle8 || i % 2 == 0) {
          const auto next = in.u8();
          if (!next) return true;
          byte = *next;
        }
        out.put(palette[rle8 ? byte : (i % 2 == 0 ? byte >> 4 : byte & 0x0F)]);
      }
      if (stored % 2 != 0) in.skip(1);
    }
  }
  return true;
}

}  // namespace cme
