// PickIndex: what lies under the pointer in a view. It holds every face of the visible frames
// with a mesh as world-space triangles under a bounding-volume hierarchy, built once for a state
// of the model, and answers rays against them: through a pixel of the 3D view (the nearest face
// in front of the eye) or along the axis a 2D view leaves out (the front-most face there).
//
// Contract:
// - Build walks the tree as the views draw it: frames whose visibleA and visibleC are both set,
//   with a mesh, in their world place; faces naming a vertex that does not exist are left out;
//   a polygon counts as the fan of triangles from its first corner.
// - The index keeps pointers to the frames it was built from. Any change of the model (an edit,
//   an undo, a load) makes it stale: build it again before the next question.
// - In the 3D view a face counts only from its front, the side the renderers draw, unless its
//   frame renders backwards; the 2D views are wireframes and take both sides.
#pragma once

#include <cstdint>
#include <vector>

#include "core/base/vectors.h"
#include "core/scene/frame.h"

namespace cme {

class ThreeDView;
class TwoDWinControl;

// A ray origin + t·direction, taken for t in [tMin, tMax].
struct PickRay {
  Vector origin;
  Vector direction;
  float tMin = 0;
  float tMax = 0;
  bool frontOnly = true;  // back faces count only on frames that render backwards
};

struct PickHit {
  Frame* frame = nullptr;  // nullptr: nothing was hit
  int face = -1;           // the face of frame.faces
  float t = 0;             // the ray's parameter at the hit
  explicit operator bool() const { return frame != nullptr; }
};

class PickIndex {
 public:
  // Replaces the index by one of the frames below `root` (and root itself).
  void Build(Frame& root);
  void Clear();
  bool empty() const { return triangles_.empty(); }
  std::size_t triangleCount() const { return triangles_.size(); }

  // The hit with the smallest t in the ray's range.
  PickHit Cast(const PickRay& ray) const;

 private:
  struct Triangle {
    std::uint32_t a, b, c;  // into vertices_
    std::uint32_t frame;    // into frames_
    std::uint32_t face;
  };
  struct Node {
    float lo[3], hi[3];
    std::uint32_t first;  // an inner node's left child (the right one follows), or a leaf's
                          // first triangle
    std::uint32_t count;  // triangles of a leaf; 0 for an inner node
  };
  struct FrameEntry {
    Frame* frame;
    bool twoSided;
  };

  std::vector<Vector> vertices_;  // world positions of every indexed frame's vertices
  std::vector<Triangle> triangles_;
  std::vector<Node> nodes_;
  std::vector<FrameEntry> frames_;
};

// The ray through the centre of pixel (X, Y) of the 3D view, from the eye into the picture,
// between its near and far planes, for the view's interface (both draw the same picture).
PickRay PixelRay(const ThreeDView& view, int X, int Y);

// The ray along the axis the 2D view leaves out through the world point shown at pixel (X, Y),
// over its whole length, from the side the 3D view sees that picture from: the XY view looks
// along +z (as the 3D view's Front), the XZ view down from +y (Top) and the ZY view along +x
// (Left). Both sides of every face count.
PickRay PlaneRay(const TwoDWinControl& view, int X, int Y);

}  // namespace cme
