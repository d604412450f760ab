// What both 3D renderers decide alike: which material a mesh's slot draws with, and the order in
// which a translucent material's faces are drawn (farthest first, so that each blends over what
// lies behind it).
#pragma once

#include <cstddef>
#include <vector>

#include "core/scene/frame.h"
#include "core/scene/material.h"

namespace cme {

// The model's material of the frame's mesh material slot; nullptr when the slot is outside the
// frame's list or names no material of the model (such a slot is passed over).
const MaterialData* SlotMaterial(const Frame& frame, std::size_t slot,
                                 const std::vector<MaterialData>& materials);

// One entry of a render list: a face of the frame being drawn and its depth, the sort key of
// translucent drawing (greater is farther).
struct polygon {
  float depth = 0;
  int face = 0;
};

// The mean of depthOf(vertex) over the corners of `corners` that name one of vertexCount
// vertices, summed in corner order in float; 0 when none does.
template <class DepthOf>
float MeanDepth(const IndexList& corners, std::size_t vertexCount, DepthOf&& depthOf) {
  float sum = 0;
  int counted = 0;
  for (int v : corners) {
    if (v < 0 || static_cast<std::size_t>(v) >= vertexCount) continue;
    sum += depthOf(static_cast<std::size_t>(v));
    ++counted;
  }
  return counted != 0 ? sum / static_cast<float>(counted) : 0.0f;
}

// Orders the list farthest first, by the exchange sort that defines the blending order: for each
// i and each j after it, entries i and j swap when j's depth is greater. A list already in order
// is left as it is without the n² scan, and one longer than kLongestExchangeSort is sorted in
// n log n time (distinct depths come out in the same order, a NaN depth as the nearest; only
// entries of exactly equal depth may be drawn in another order).
inline constexpr std::size_t kLongestExchangeSort = 4096;
void SortFarthestFirst(std::vector<polygon>& list);

}  // namespace cme
