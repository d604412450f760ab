/*
 * Converts Images to PNG bytes and back in memory; the file functions only move those bytes to and
 * from disk. Encoding strips each pixel to red, green and blue and gathers the codec's output
 * through a callback, while decoding builds opaque pixels from the same three channels. A failure
 * shows only as an empty result or false, without a reason.
 */
#include "core/image/png_io.h"

#include <fstream>
#include <iterator>

#include "core/base/file_names.h"

// The only unit that compiles the stb codecs. They are kept static so that another unit of the
// program may compile its own copy (for other image types) without clashing symbols.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

namespace cme {

namespace {

void AppendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const Image& image) {
  std::vector<std::uint8_t> out;
  if (image.width() <= 0 || image.height() <= 0) return out;
  std::vector<std::uint8_t> rgb;
  rgb.reserve(static_cast<std::size_t>(image.width()) * image.height() * 3);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const std::uint32_t p = image.at(x, y);
      // The top byte is dropped: 0xFF102030 becomes the bytes 10, 20, 30 in hex.
      rgb.push_back(static_cast<std::uint8_t>(p >> 16));
      rgb.push_back(static_cast<std::uint8_t>(p >> 8));
      rgb.push_back(static_cast<std::uint8_t>(p));
    }
  }
  if (!stbi_write_png_to_func(AppendBytes, &out, image.width(), image.height(), 3, rgb.data(),
                              image.width() * 3)) {
    // A partly written file must not look like a success, as callers test only for emptiness.
    out.clear();
  }
  return out;
}

bool WritePng(const Image& image, const std::string& path) {
  const std::vector<std::uint8_t> bytes = EncodePng(image);
  // Tested before the file is opened, since opening truncates an existing one.
  if (bytes.empty()) return false;
  std::ofstream file(PathFromUtf8(path), std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  // Buffered bytes may fail only when flushed; a failed open or write leaves the stream failed
  // too.
  return static_cast<bool>(file.flush());
}

std::optional<Image> DecodePng(const std::vector<std::uint8_t>& bytes) {
  // The codec takes the length as an int.
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX)) return std::nullopt;
  int w = 0, h = 0, channels = 0;
  // Asking for 3 channels makes the codec expand grey and palette images, so the loop below can
  // step by 3 whatever the file holds.
  stbi_uc* rgb =
      stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 3);
  if (!rgb) return std::nullopt;
  Image image(w, h);
  const stbi_uc* p = rgb;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x, p += 3) {
      image.at(x, y) = 0xFF000000u | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) |
                       std::uint32_t{p[2]};
    }
  }
  stbi_image_free(rgb);
  return image;
}

std::optional<Image> ReadPng(const std::string& path) {
  std::ifstream file(PathFromUtf8(path), std::ios::binary);
  if (!file) return std::nullopt;
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                  std::istreambuf_iterator<char>());
  return DecodePng(bytes);
}

}  // namespace cme
