// How large an image the texture decoders agree to build. A header of a few bytes can claim a
// 32767 x 32767 picture (four gigabytes of texels); such a claim is treated like a lack of memory,
// so a damaged file costs a white texel instead of the whole process.
#pragma once

#include <cstdint>
#include <limits>

namespace cme {

struct DecodeLimits {
  // 8192 x 8192 texels (256 MB): far beyond any texture a model of the game uses.
  std::int64_t maxTexels = std::int64_t{1} << 26;
  // What is left of the budget of all textures of one model; an image beyond it is refused and
  // overBudget is set, so that the caller can say why the texture is white.
  std::int64_t budgetTexels = std::numeric_limits<std::int64_t>::max();
  mutable bool overBudget = false;
  // Texels a header may claim beyond what its file's bytes can hold. A file that ends early
  // still decodes with the rest white; one that claims far more than it holds is lying.
  static constexpr std::int64_t kUnbackedTexels = std::int64_t{1} << 16;

  bool accepts(std::int64_t width, std::int64_t height) const {
    return width >= 1 && height >= 1 && width <= maxTexels / height;
  }
  // The same for a header whose file can hold at most `texelsInFile` texels, within the budget.
  bool accepts(std::int64_t width, std::int64_t height, std::int64_t texelsInFile) const {
    if (!accepts(width, height) || width * height > texelsInFile + kUnbackedTexels) return false;
    if (width * height > budgetTexels) {
      overBudget = true;
      return false;
    }
    return true;
  }
};

}  // namespace cme
