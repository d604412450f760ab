// The private clipboard block: a frame with its subtree and the materials it uses, or a list of
// materials, in a fixed little-endian layout without padding, so that blocks travel between
// windows and between running editors. Encoding refuses only what the layout cannot hold;
// decoding checks the whole block before anything is handed out, so a damaged block is refused
// as a whole.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/scene/frame.h"
#include "core/scene/material.h"

namespace cme {

inline constexpr char kClipboardFormatName[] = "Corvanta Model Editor, String";

// Frames of a block nested deeper than this refuse the block, so reading, copying and destroying
// the pasted tree can never exhaust the stack.
inline constexpr int kMaxBlockFrameNesting = 2048;

enum ClipboardBlockType : int {
  kFrameBlock = 1,
  kMaterialsBlock = 8,
};

// A decoded block. For a frame block, `table` translates each source material index to its
// position in `materials` (or -1), and every material reference in `frame` lies inside the table
// and on a carried material.
struct ClipboardBlock {
  int type = 0;
  std::vector<int> table;
  std::vector<MaterialData> materials;
  Frame frame;
};

struct ClipboardParse {
  std::optional<ClipboardBlock> block;
  std::string error;  // why the block was refused, when it was
};

// Frame block of `frame`, carrying the model materials its subtree uses. Empty (no block at all)
// when the block cannot be represented: a payload over the 2 GiB its size field holds, or a
// subtree that would lie deeper than kMaxFrameDepth even as a child of the root.
std::vector<std::uint8_t> EncodeFrameBlock(const Frame& frame,
                                           const std::vector<MaterialData>& modelMaterials);
// Materials block holding the given materials in order; empty when over 2 GiB.
std::vector<std::uint8_t> EncodeMaterialsBlock(std::span<const MaterialData* const> materials);

// Reads a block as the clipboard hands it over. The payload must be exactly as long as the
// header says; bytes after header + payload (platform padding) are ignored.
ClipboardParse ParseClipboardBlock(std::span<const std::uint8_t> bytes);
// Reads only the type field; 0 when the block is too short to have one.
int ClipboardBlockTypeOf(std::span<const std::uint8_t> bytes);

// Sizes of the records, for callers that plan buffers and for checks.
std::size_t MaterialRecordSize(const MaterialData& material);
std::size_t FrameRecordSize(const Frame& frame);

}  // namespace cme
