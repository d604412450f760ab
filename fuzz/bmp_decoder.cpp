// Feeds arbitrary bytes to the BMP decoder: it must never read out of bounds, and whatever it
// makes must be a complete image.
#include "core/textures/bmp_decoder.h"

#include "texture_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return cme::fuzz::DecodeAndCheck(cme::DecodeBmp, data, size);
}
