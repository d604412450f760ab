/*
 * Measures and compares whole frame trees. The height comes from a loop over an explicit stack of
 * frames paired with their depths, while the comparison calls itself for each pair of children.
 */
#include "core/scene/frame.h"

#include <algorithm>

namespace cme {

int SubtreeHeight(const Frame& frame) {
  int height = 0;
  std::vector<std::pair<const Frame*, int>> open{{&frame, 0}};
  while (!open.empty()) {
    const auto [f, d] = open.back();
    open.pop_back();
    height = std::max(height, d);
    for (const Frame& c : f->children) open.emplace_back(&c, d + 1);
  }
  return height;
}

bool SameFrameData(const Frame& a, const Frame& b) {
  if (!(a.frameMatrix == b.frameMatrix && a.basePoseMatrix == b.basePoseMatrix &&
        FrameFlags(a) == FrameFlags(b) && a.name == b.name && a.boundsMin == b.boundsMin &&
        a.boundsMax == b.boundsMax && a.visibleA == b.visibleA && a.visibleB == b.visibleB &&
        a.visibleC == b.visibleC && a.vertices == b.vertices && a.faces == b.faces &&
        a.faceNormals == b.faceNormals && a.materialList == b.materialList &&
        a.normals == b.normals && a.textureCoords == b.textureCoords &&
        a.vertexColors == b.vertexColors && a.animationKey == b.animationKey &&
        a.children.size() == b.children.size())) {
    return false;
  }
  // Children are compared pairwise in order, so the same children rearranged count as different.
  // The equal counts checked above keep this from reading past the end of b's list.
  return std::equal(a.children.begin(), a.children.end(), b.children.begin(), SameFrameData);
}

}  // namespace cme
