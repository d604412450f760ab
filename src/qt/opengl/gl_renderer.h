// GLRenderer: draws frames with fixed-function OpenGL 1.1 from vertex arrays. It expects its
// context to be current on every call; the widget that owns the context makes sure of that.
//
// The fixed state (lights, blending, texture environment) is set once per context by
// InitState; the render-mode state only when the mode changes or ForceApply() asks for it;
// each texture is uploaded once per context and then only bound.
#pragma once

#include <optional>
#include <vector>

#include "core/base/large_arrays.h"
#include "core/image/image.h"
#include "core/render/view3d/draw_order.h"
#include "core/render/view3d/render_settings.h"
#include "core/scene/frame.h"
#include "core/scene/material.h"

namespace cme {

class GLRenderer {
 public:
  // The fixed state, the projection for the size, every material's texture, then the render
  // mode state. The settings' light is sent as a directional light fixed to the eye.
  void InitState(int width, int height, const std::vector<MaterialData>& materials,
                 const RenderSettings& settings);
  // Viewport and projection for a new size (a height of 0 counts as 1).
  void SetProjection(int width, int height);
  void ApplyGLState(const RenderSettings& settings);
  // The next picture applies the render-mode state again (a new background colour).
  void ForceApply() { appliedRenderMode_.reset(); }

  // Start of a picture: the mode state if it changed, then clear colour and depth.
  void BeginPicture(const RenderSettings& settings);
  // One frame in one pass; `mv` is the frame's model-view matrix.
  void RenderFrame(const Frame& frame, const FrameTransformMatrix& mv, int renderPass,
                   const std::vector<MaterialData>& materials, const RenderSettings& settings);

  // Lines in eye space, ends[2k] to ends[2k + 1] in colors[k], over the picture: neither lit,
  // textured nor hidden by the model. The GL state is left as it was.
  static void DrawLines(const std::vector<Vector>& ends, const std::vector<ColorRef>& colors);

  static void UploadTexture(Texture& texture);

 private:
  void DrawMeshGL(int slot, const Frame& frame, const FrameTransformMatrix& mv, int renderPass,
                  const MaterialData& mat, const RenderSettings& settings);
  // Draws faces_ from arrays; `textured`: with the material's texture bound.
  void DrawFaces(const Frame& frame, const MaterialData& mat, bool smooth, bool textured);
  // The triangles of faces_ over the frame's own lists, when every corner's normal and texture
  // coordinate are those of its vertex; false otherwise.
  bool SharedFan(const Frame& frame);
  // The arrays of faces_ corner by corner, and their triangles.
  void CornerFan(const Frame& frame, const MaterialData& mat, bool smooth);

  // The render mode whose state is applied; none before the first picture and after ForceApply.
  std::optional<RenderMode> appliedRenderMode_;
  std::vector<polygon> order_;     // translucent faces by depth
  LargeArray<std::size_t> faces_;  // the faces to draw, in order, when slot_ is −1
  int slot_ = -1;                  // otherwise every face of this material slot, in order
  // Calls fn(f) for each face to draw, in order, until fn returns false; false then.
  template <class Fn>
  bool eachFace(const Frame& frame, Fn&& fn) const;
  // The arrays of one draw: per corner, or only the texture coordinates (flipped) and the
  // triangles when the frame's own lists can be drawn from.
  LargeArray<float> positions_, normals_, texCoords_, colours_;
  LargeArray<unsigned> indices_;
  // A mesh without normals in smooth shading: its vertices' normals, worked out for this draw.
  std::vector<Vector> vertexNormals_;
};

}  // namespace cme
