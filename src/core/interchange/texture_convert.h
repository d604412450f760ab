// Texture images the game cannot read (PNG, JPEG and the other kinds stb_image decodes), written
// as TGA files it can. A converted image is always a new file, placed by the rule of
// texture_placing.h: never over a file or through a link, a free name when its name is taken by
// a different file. Images larger than the texture decoders accept are refused before they are
// decoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/textures/texture_placing.h"

namespace cme {

// True when LoadTexture decodes files of this name: BMP, TGA and PIC, and names without an
// extension (which it completes by probing).
bool GameReadsTexture(const std::string& name);

// Decodes an encoded image (PNG, JPEG, BMP, TGA, GIF, PSD, HDR, PIC, PNM) and places it as an
// uncompressed 32-bit TGA file `tgaName` in `folder`. `placed.error` says why when it cannot be
// decoded or written.
PlacedTexture EncodedImageToTga(const std::uint8_t* bytes, std::size_t size,
                                const std::string& folder, const std::string& tgaName);
PlacedTexture ImageFileToTga(const std::string& imagePath, const std::string& folder,
                             const std::string& tgaName);
// Width x height RGBA bytes, rows from the top, placed the same way.
PlacedTexture RgbaToTga(const std::vector<std::uint8_t>& rgba, int width, int height,
                        const std::string& folder, const std::string& tgaName);

}  // namespace cme
