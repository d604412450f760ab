// A frame's mesh with one list of faces for every attribute, as the formats that index all
// attributes of a corner together (glTF, DirectX meshes) need it.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "core/scene/frame.h"

namespace cme {

struct CornerMesh {
  std::vector<Vector> positions;
  std::vector<Vector> normals;   // empty, or one per position
  std::vector<TwoDVect> uvs;     // likewise
  std::vector<fRGBA> colours;    // likewise
  std::vector<FaceP> faces;      // indices into all of the lists above
  std::vector<int> materials;    // per face: an index into the model's materials, -1 for none
  std::size_t droppedFaces = 0;  // faces that named an element outside a list
};

// The frame's mesh as it is when every attribute already uses the mesh's faces; otherwise each
// distinct combination of a corner's indices becomes a vertex of its own. Faces with fewer than
// three corners or an index outside its list are dropped.
CornerMesh MakeCornerMesh(const Frame& frame, std::size_t materialCount);

// The lists MakeCornerMesh gives, without copying the frame's own when they are already those:
// every attribute it keeps indexed by the mesh's faces and no face dropped, the common case of
// a large mesh. Otherwise the lists are made. Refers to the frame, which must outlive it.
class CornerMeshView {
 public:
  CornerMeshView(const Frame& frame, std::size_t materialCount);
  CornerMeshView(const CornerMeshView&) = delete;
  CornerMeshView& operator=(const CornerMeshView&) = delete;

  std::span<const Vector> positions;
  std::span<const Vector> normals;
  std::span<const TwoDVect> uvs;
  std::span<const fRGBA> colours;
  std::span<const FaceP> faces;

 private:
  CornerMesh made_;
};

// What MakeCornerMesh leaves out of a frame's mesh, worked out without making it: the faces it
// drops, and each attribute the frame has that does not cover every face.
struct CornerMeshLosses {
  std::size_t droppedFaces = 0;
  bool normals = false;
  bool uvs = false;
  bool colours = false;
};
CornerMeshLosses CornerMeshLossesOf(const Frame& frame);

}  // namespace cme
