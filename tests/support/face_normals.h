// Normals written into a mesh that has none, as its faces give them: the picture of the mesh
// with them must be the picture of the mesh without, which both 3D renderers' tests check.
#pragma once

#include <cstddef>

#include "core/render/view3d/drawing_normals.h"

namespace cme::test {

// Gives `f` normals of its own: with `flat`, one normal per face that every corner of the face
// uses; otherwise one per vertex, the average of its faces', used as the faces use the vertices.
inline void GiveNormalsOfTheFaces(Frame& f, bool flat) {
  f.hasNormals = true;
  if (flat) {
    f.normals.normals.clear();
    f.normals.faceNormalIndices.clear();
    for (std::size_t i = 0; i < f.faces.size(); ++i) {
      f.normals.normals.push_back(FaceNormal(f, i));
      FaceP corners = f.faces[i];
      for (int& c : corners.indices) c = static_cast<int>(i);
      f.normals.faceNormalIndices.push_back(corners);
    }
  } else {
    VertexNormals(f, f.normals.normals);
    f.normals.faceNormalIndices = f.faces;
  }
}

}  // namespace cme::test
