// Encoding and decoding of the clipboard block.
#include "edit/clipboard_block.h"

namespace cme {

// The parameters stay unnamed because none of these functions reads its input: the result is an
// empty value or 0 whatever is passed in.
std::vector<std::uint8_t> EncodeFrameBlock(const Frame&, const std::vector<MaterialData>&) {
  return {};
}
std::vector<std::uint8_t> EncodeMaterialsBlock(std::span<const MaterialData* const>) { return {}; }
ClipboardParse ParseClipboardBlock(std::span<const std::uint8_t>) { return {}; }
int ClipboardBlockTypeOf(std::span<const std::uint8_t>) { return 0; }
std::size_t MaterialRecordSize(const MaterialData&) { return 0; }
std::size_t FrameRecordSize(const Frame&) { return 0; }

}  // namespace cme
