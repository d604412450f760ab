// TwoDWinControl: one orthographic 2D view of a model (the XY, XZ or ZY plane). It paints the
// plane into its own bitmap and keeps the state of the mouse tools that act in it.
//
// The three views of a model window share the pan (TwoDCenter), the zoom (TwoDScale, pixels per
// world unit), the orbit centre of the 3D view, the active tool and the redraw flags by
// reference. A world point p is drawn at the pixel of ProjectPoint(p + TwoDCenter) scaled around
// the image centre, u growing to the right and v upwards.
#pragma once

#include <vector>

#include "core/animation/frame_pose.h"
#include "core/image/canvas.h"
#include "core/image/image.h"
#include "core/image/view_colors.h"
#include "core/render/plane2d/additional_math.h"
#include "core/scene/view_state.h"

namespace cme {

enum Plane : int { kPlaneXY = 0, kPlaneXZ = 1, kPlaneZY = 2 };

// A unit direction on the screen, in plane units (y upwards).
struct ScreenDirection {
  float x = 0, y = 0;
};

class TwoDWinControl : public AdditionalMath {
 public:
  TwoDWinControl(Model& data, ViewState& view, int imageHeight, int imageWidth, int plane);

  // Stores the new size (negative sizes count as 0) and resizes the bitmap, whose picture is
  // then stale until the next PaintPlane.
  void SetPlaneSize(int newWidth, int newHeight);
  // SetPlaneSize, then repaints the bitmap.
  const Image& ResizePlane(int newWidth, int newHeight);
  // Draws background, world axes, the selected frame's axes, the orbit-centre marker and every
  // visible frame's outline. It only reads the model and the view state: the views of one model
  // may paint on threads of their own while nothing changes either.
  const Image& PaintPlane();

  TwoDVect ProjectPoint(const Vector& p) const;
  // A movement in plane units as a world vector.
  Vector UnprojectDelta(const TwoDVect& d) const;
  // The pixel (not yet truncated) of a projected point, with the current centre and zoom.
  double PixelColumn(float u) const;
  double PixelRow(float v) const;

  // Outlines the faces of the frame the cursor stands on.
  void DrawFrameOutline(const Frame& frame);

  // When set, frames are drawn at its world transforms (one per frame in walk order: a pose of
  // the animation) instead of their own; a pose of another tree shape is not used. The tools
  // and the model keep to the frames' own transforms. Owned by the caller.
  const FramePose* pose = nullptr;
  // With a pose in use: a frame without a mesh is drawn as a line from its parent's origin to
  // its own, so that a skeleton's bones show.
  bool drawBones = false;

  const int plane;
  int width = 0, height = 0;
  int halfW = 0, halfH = 0;
  Image bitmap;
  float centerU = 0, centerV = 0;

  ColorRef TwoDWinColor = kDefaultColors.TwoDWinColor;
  ColorRef WireRenderSelected = kDefaultColors.WireRenderSelected;
  ColorRef WireRenderSelectedChild = kDefaultColors.WireRenderSelectedChild;
  ColorRef WireRenderUnselected = kDefaultColors.WireRenderUnselected;
  ColorRef WorldAxes = kDefaultColors.WorldAxes;
  ColorRef ObjAxes =
      kDefaultColors.ObjAxes;  // kept with the others; the object axes use fixed ones

  Vector& TwoDCenter;
  float& TwoDScale;
  Vector& cameraCenter;
  int& ToolMode;
  bool& TwoDDirty;
  bool& ThreeDDirty;

  // Tool state (see the mouse tools).
  int lastX = 0, lastY = 0;
  int dragButtons = 0;             // 1 right button held, 2 left button held
  Frame* selectedFrame = nullptr;  // found at the last left press
  int selectedDepth = 0;           // its address then, to find it again safely
  std::vector<int> selectedPath{0};
  bool leftDragOpen = false;  // a left press whose frame change is not yet recorded
  FrameTransformMatrix undoMatrix;
  FrameTransformMatrix rotateStartMatrix;
  float originX = 0, originY = 0;
  ScreenDirection startDir, curDir;

 private:
  // The world transform the frame at `walkIndex` is drawn at: the pose's while one is used.
  FrameTransformMatrix drawnMatrix(std::size_t walkIndex) const;
  ColorRef penFor(const Frame& frame) const;
  const FramePose* usedPose_ = nullptr;  // the pose, while PaintPlane uses it
  // The place in the walk of the frame PaintPlane outlines; otherwise the cursor's own frame.
  static constexpr std::size_t kCursorFrame = static_cast<std::size_t>(-1);
  std::size_t walkIndex_ = kCursorFrame;

 public:
 private:
  struct PixelPoint {
    int x, y;
  };
  int Column(const Vector& world) const;
  int Row(const Vector& world) const;
  void Line(Canvas& canvas, ColorRef color, const Vector& from, const Vector& to) const;

  std::vector<PixelPoint> pixels_;  // the outlined frame's vertices, mapped; kept for reuse
  RecentEdges recentEdges_;         // the outlines' recent edges
};

}  // namespace cme
