#include "core/edit/model_counts.h"

#include <vector>

namespace cme {

MeshCounts CountFrames(const Frame& top) {
  MeshCounts counts;
  // Without recursion: frames nest deeply.
  std::vector<const Frame*> pending{&top};
  while (!pending.empty()) {
    const Frame& f = *pending.back();
    pending.pop_back();
    ++counts.frames;
    if (f.hasMesh) {
      counts.vertices += f.vertices.size();
      counts.faces += f.faces.size();
    }
    for (const Frame& child : f.children) pending.push_back(&child);
  }
  return counts;
}

std::string CountsText(const MeshCounts& counts) {
  const auto part = [](std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + ' ' + (n == 1 ? one : many);
  };
  return part(counts.frames, "frame", "frames") + ", " +
         part(counts.vertices, "vertex", "vertices") + ", " + part(counts.faces, "face", "faces");
}

}  // namespace cme
