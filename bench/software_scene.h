// What the software-renderer benchmarks draw: a sphere mesh, and a 1024 x 768 3D view that
// draws with the software renderer.
#pragma once

#include <cmath>

#include "core/render/software/software_renderer.h"

namespace cme::bench {

// Adds to `f` a sphere of `radius` about its origin: slices x stacks quads, each cut into two
// triangles, with a normal per vertex; with `textureCoords`, also a texture coordinate per
// vertex that wraps four times around and twice from pole to pole.
inline void AddSphere(Frame& f, int slices, int stacks, float radius, bool textureCoords) {
  f.hasMesh = true;
  f.hasNormals = true;
  const double pi = 3.14159265358979;
  for (int j = 0; j <= stacks; ++j) {
    const double phi = pi * j / stacks - pi / 2;
    for (int i = 0; i <= slices; ++i) {
      const double theta = 2 * pi * i / slices;
      const Vector n{static_cast<float>(std::cos(phi) * std::cos(theta)),
                     static_cast<float>(std::sin(phi)),
                     static_cast<float>(std::cos(phi) * std::sin(theta))};
      f.vertices.push_back({n.x * radius, n.y * radius, n.z * radius});
      f.normals.normals.push_back(n);
      if (textureCoords) {
        f.textureCoords.textureCoords.push_back(
            {4.0f * static_cast<float>(i) / static_cast<float>(slices),
             2.0f * static_cast<float>(j) / static_cast<float>(stacks)});
      }
    }
  }
  const int row = slices + 1;
  for (int j = 0; j < stacks; ++j) {
    for (int i = 0; i < slices; ++i) {
      const int a = j * row + i, b = a + 1, c = a + row + 1, d = a + row;
      f.faces.push_back({a, d, c});
      f.faces.push_back({a, c, b});
    }
  }
  f.normals.faceNormalIndices = f.faces;
  if (textureCoords) {
    f.hasTextureCoords = true;
    f.textureCoords.textureFaces = f.faces;
  }
}

// A 3D view of `model` at 1024 x 768 from `cameraDistance`, drawn by the software renderer in
// `mode`.
struct SoftwarePicture {
  ViewState view;
  ThreeDView threeD;
  SoftwareRenderer renderer;
  SoftwarePicture(Model& model, float cameraDistance, RenderMode mode) {
    view.cameraDistance = cameraDistance;
    threeD.Attach(model, view);
    threeD.graphicsInterface = kSoftwareInterface;
    threeD.settings.renderMode = mode;
    threeD.SetRenderer(&renderer);
    threeD.FrameResize(1024, 768);
  }
};

}  // namespace cme::bench
