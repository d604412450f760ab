// Texture images the game cannot read (PNG, JPEG and the other kinds stb_image decodes), written
// as TGA files it can.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace cme {

// True when LoadTexture decodes files of this name: BMP, TGA and PIC, and names without an
// extension (which it completes by probing).
bool GameReadsTexture(const std::string& name);

// Decodes an encoded image (PNG, JPEG, BMP, TGA, GIF, PSD, HDR, PIC, PNM) and writes it as an
// uncompressed 32-bit TGA file. False, with `error` set, when it cannot be decoded or written.
bool EncodedImageToTga(const std::uint8_t* bytes, std::size_t size, const std::string& tgaPath,
                       std::string& error);
bool ImageFileToTga(const std::string& imagePath, const std::string& tgaPath, std::string& error);
// Width x height RGBA bytes, rows from the top, as an uncompressed 32-bit TGA file.
bool RgbaToTga(const std::vector<std::uint8_t>& rgba, int width, int height,
               const std::string& tgaPath);

}  // namespace cme
