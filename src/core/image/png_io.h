// PNG files of Images: the command-line renders and the golden pictures of the tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/image/image.h"

namespace cme {

// The image as an 8-bit RGB PNG file's bytes; empty when the image has no pixels.
std::vector<std::uint8_t> EncodePng(const Image& image);
// Writes EncodePng's bytes; false when the image is empty or the file cannot be written.
bool WritePng(const Image& image, const std::string& path);

// Decodes a PNG (any colour type; alpha is dropped, every pixel becomes opaque). nullopt when
// the bytes are not a readable PNG.
std::optional<Image> DecodePng(const std::vector<std::uint8_t>& bytes);
std::optional<Image> ReadPng(const std::string& path);

}  // namespace cme
