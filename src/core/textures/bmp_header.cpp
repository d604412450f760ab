// Bitmap header parsing, shared by the run-length decoder and the path through stb_image.
#include "core/textures/bmp_header.h"

#include "core/textures/byte_reader.h"

namespace cme {

std::optional<BmpHeader> ParseBmpHeader(std::span<const std::uint8_t> bytes) {
  constexpr std::size_t kFileHeaderSize = 14;
  // 26 bytes cover the last read of the 12-byte info header, at offsets 24 and 25.
  if (bytes.size() < kFileHeaderSize + 12 || bytes[0] != 'B' || bytes[1] != 'M')
    return std::nullopt;
  const ByteReader in(bytes);
  BmpHeader h;
  h.dataOffset = in.le32At(10);
  h.infoSize = in.le32At(14);
  h.paletteOffset = kFileHeaderSize + h.infoSize;
  if (h.infoSize == 12) {
    h.width = in.le16At(18);
    h.height = in.le16At(20);
    h.bitsPerPixel = in.le16At(24);
    h.paletteEntrySize = 3;
    return h;
  }
  // Larger info headers pass too, since only their first 40 bytes are read; the last read ends at
  // offset 49, inside the 54 bytes required.
  if (h.infoSize < 40 || bytes.size() < kFileHeaderSize + 40) return std::nullopt;
  h.width = static_cast<std::int32_t>(in.le32At(18));
  // Made signed before widening: 0xFFFFFFFF becomes -1, a single row stored top first, not
  // 4294967295.
  h.height = static_cast<std::int32_t>(in.le32At(22));
  h.bitsPerPixel = in.le16At(28);
  h.compression = in.le32At(30);
  h.colorsUsed = in.le32At(46);
  return h;
}

}  // namespace cme
