// Image: our toolkit-free bitmap. 32-bit pixels laid out like QImage::Format_RGB32 (one
// 0xFFRRGGBB word per pixel, rows top to bottom, no padding), so the application shows it
// without a copy. Colours in settings and in the drawing API are 0x00BBGGRR values.
#pragma once

#include <cstdint>
#include <vector>

namespace cme {

using ColorRef = std::uint32_t;  // 0x00BBGGRR, red in the low byte

// 0x00BBGGRR -> 0xFFRRGGBB
inline constexpr std::uint32_t PixelFromColor(ColorRef c) {
  return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
// 0x??RRGGBB -> 0x00BBGGRR
inline constexpr ColorRef ColorFromPixel(std::uint32_t p) {
  return ((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16);
}

class Image {
 public:
  Image() = default;
  Image(int width, int height, std::uint32_t fill = 0xFF000000u) { Resize(width, height, fill); }

  // Changes the size; every pixel becomes `fill`.
  void Resize(int width, int height, std::uint32_t fill = 0xFF000000u) {
    width_ = width > 0 ? width : 0;
    height_ = height > 0 ? height : 0;
    pixels_.assign(static_cast<std::size_t>(width_) * height_, fill);
  }
  int width() const { return width_; }
  int height() const { return height_; }
  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  std::uint32_t* data() { return pixels_.data(); }
  const std::uint32_t* data() const { return pixels_.data(); }
  std::uint32_t* row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
  const std::uint32_t* row(int y) const {
    return pixels_.data() + static_cast<std::size_t>(y) * width_;
  }
  std::uint32_t& at(int x, int y) { return row(y)[x]; }
  std::uint32_t at(int x, int y) const { return row(y)[x]; }
  int bytesPerLine() const { return width_ * 4; }

  friend bool operator==(const Image&, const Image&) = default;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> pixels_;
};

}  // namespace cme
