// ThreeDView: the toolkit-free heart of a model window's 3D view. It holds the camera, the render
// settings and the colours, walks the frame tree in two passes (opaque, then translucent) and
// hands every visible frame with a mesh to the renderer in use, the software rasteriser or
// OpenGL. It also turns mouse drags into camera orbit, zoom and moves of the orbit centre, and
// the wheel into zoom.
//
// Contract:
// - The view never owns the model or the shared orbit (cameraCenter, cameraDistance): Attach
//   binds them and they must outlive the view or the next Attach. Before Attach, Render does
//   nothing.
// - The view never owns the renderer either: SetRenderer picks the one that Render and
//   FrameResize talk to (none: Render does nothing). Every renderer draws from the view's one
//   RenderSettings value. Switching renderers is the shell's
//   InitInterface/CloseInterface; set graphicsInterface to match, because the eye matrix depends
//   on it.
// - Render is one complete picture: BeginRender, the opaque pass (renderPass 0) over every frame
//   whose visibleA and visibleC are set, the translucent pass (renderPass 1) when the renderer
//   wants it, EndRender. Frames without a mesh never reach the renderer.
// - The view's size and projection (width, height, halfW, halfH, projScale, zoomScale) are kept
//   for every interface, because the mouse orbit and zoom use them.
// - Everything runs on the user-interface thread; nothing here shows anything.
#pragma once

#include <vector>

#include "core/animation/frame_pose.h"
#include "core/base/view_math.h"
#include "core/image/image.h"
#include "core/render/view3d/render_settings.h"
#include "core/scene/frame_cursor.h"
#include "core/scene/model.h"
#include "core/scene/view_state.h"

namespace cme {

class ThreeDView;

// A line of the picture, its ends in eye space for the view's interface: a bone of a posed
// skeleton, from its parent frame's origin to its own.
struct BoneLine {
  Vector from, to;
  ColorRef color = 0;
};

// What a renderer offers the view. The software renderer (render/software) and the OpenGL
// renderer (qt/opengl) implement it.
class ThreeDRenderer {
 public:
  virtual ~ThreeDRenderer() = default;

  // The view's size changed (FrameResize): size buffers, viewport and projection to it.
  virtual void Resize(ThreeDView& view) = 0;
  // Starts a picture: the background and the depth buffer are cleared.
  virtual void BeginRender(ThreeDView& view) = 0;
  // Whether the translucent pass runs for the view's present settings.
  virtual bool WantsTranslucentPass(const ThreeDView& view) const = 0;
  // Draws one visible frame with a mesh for view.renderPass. modelView is the frame's eye matrix
  // for view.graphicsInterface; view.cursor stands on the frame.
  virtual void RenderFrame(ThreeDView& view, Frame& frame,
                           const FrameTransformMatrix& modelView) = 0;
  // Draws lines over the picture, after both passes, not hidden by the model; a renderer
  // without lines leaves them out.
  virtual void RenderBones(ThreeDView& /*view*/, const std::vector<BoneLine>& /*lines*/) {}
  // Finishes the picture (the software renderer clears the rows nothing was drawn on).
  virtual void EndRender(ThreeDView& view) = 0;
};

// Bits of ThreeDView::dragButtons.
inline constexpr int kDragRight = 1;
inline constexpr int kDragLeft = 2;
inline constexpr int kDragMiddle = 4;

enum class ThreeDButton { Left, Right, Middle };

class ThreeDView {
  Frame noModel_;  // what the cursor walks before Attach

 public:
  ThreeDView();
  ThreeDView(const ThreeDView&) = delete;
  ThreeDView& operator=(const ThreeDView&) = delete;

  // Binds the model and the window's shared orbit, and sets every setting to its default
  // (angles, the render settings, OpenGL as the interface). The renderer is left as it is.
  void Attach(Model& model, Vector& center, float& distance);
  void Attach(Model& model, ViewState& view) {
    Attach(model, view.cameraCenter, view.cameraDistance);
  }
  void SetRenderer(ThreeDRenderer* renderer) { renderer_ = renderer; }
  ThreeDRenderer* renderer() const { return renderer_; }

  // One complete picture; nothing at all without a model or a renderer.
  void Render();
  // Draws one frame for the current pass (the cursor stands on it).
  void RenderFrame(Frame& frame);
  // The camera orientation for the present angles, distance and interface.
  FrameTransformMatrix ViewMatrix() const;

  // New client size: recomputes the projection (a 0 side counts as 1 there) and tells the
  // renderer. It draws nothing: the caller asks for the picture.
  void FrameResize(int clientWidth, int clientHeight);

  // Mouse orbit (left drag), zoom (right drag) and orbit-centre move (middle drag: the point at
  // the orbit centre follows the pointer). Each returns true when the camera changed and the
  // caller must redraw and repaint (a release where the last move left the camera asks for no
  // picture more); nothing is drawn here.
  void mouseDown(ThreeDButton button, int X, int Y);
  bool mouseMove(int X, int Y);
  bool mouseUp(int X, int Y);
  // Wheel zoom: `steps` notches away from the user (positive) bring the eye closer to the orbit
  // centre, each by the same ratio. True when the distance changed.
  bool wheelZoom(float steps);

  // Bound by Attach.
  Model* data = nullptr;
  Vector* cameraCenter = nullptr;
  float* cameraDistance = nullptr;

  float angleX = 0.574f, angleY = 4.168f, angleZ = 0.0f;
  int graphicsInterface = kOpenGLInterface;
  // What the renderers draw with: the render mode, the transparency switches, the colours and
  // the light.
  RenderSettings settings;

  // When set, frames are drawn at its world transforms (one per frame in walk order: a pose of
  // the animation) instead of their own; a pose of another tree shape is not used. The model is
  // never changed. Owned by the caller, read only while drawing.
  const FramePose* pose = nullptr;
  // With a pose in use: every visible frame without a mesh is drawn as a line from its
  // parent's origin to its own, in its selection colour, so that a skeleton's bones show.
  bool drawBones = false;

  FrameCursor cursor;            // the view's own walk
  unsigned char renderPass = 0;  // 0 opaque, 1 translucent

  // Size and projection (FrameResize). clientWidth/clientHeight are the real size; width and
  // height have a 0 replaced by 1.
  int clientWidth = 0, clientHeight = 0;
  int width = 1, height = 1;
  int halfW = 0, halfH = 0;
  float projScale = 1.0f;    // pixels per unit at eye depth 1
  float zoomScale = 100.0f;  // eye distance per pixel of a zoom drag

  // Drag state.
  float startX = 0, startY = 0;
  float startDistance = 0;
  float startAngleX = 0, startAngleY = 0;
  Vector startCenter;
  int dragButtons = 0;  // kDragRight | kDragLeft | kDragMiddle

 private:
  void dragCamera(int X, int Y);
  // Whether the camera differs from the angles, distance and orbit centre given.
  bool cameraChanged(float angleX, float angleY, float distance, const Vector& centre) const;

  // The world transform of the frame the cursor stands on: the pose's when one is used.
  FrameTransformMatrix worldMatrix() const;
  // The bone of the frame the cursor stands on, from its parent's origin to its own.
  void addBone(const Frame& frame);

  ThreeDRenderer* renderer_ = nullptr;
  std::size_t walkIndex_ = 0;  // the cursor's frame's place in the walk of the present pass
  std::vector<BoneLine> bones_;
  bool usePose_ = false;  // the pose fits the tree for the present picture
};

}  // namespace cme
