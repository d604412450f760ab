#include "core/render/tools/two_d_tools.h"

#include <cmath>

#include "core/base/view_math.h"
#include "core/scene/frame_cursor.h"

namespace cme {

namespace {

enum Tool : int {
  kMoveFrame = 1,
  kZoom = 2,
  kPanView = 3,
  kRotateFrame = 4,
  kMoveCameraCenter = 5
};
constexpr int kRightHeld = 1;
constexpr int kLeftHeld = 2;
constexpr int kMiddleHeld = 4;
constexpr double kMinScale = 0.01;  // exclusive
constexpr double kMaxScale = 5000;

// Pointer movements become world distances by dividing by the zoom; a zoom of 0 (a fit to views
// of no size) would turn them into infinities inside the model.
bool UsableScale(float scale) { return scale > 0 && std::isfinite(scale); }

// The frame found at the left press, looked up again by its address: a tree changed since then
// (an undo during the drag) yields another frame or none, never a dangling one.
Frame* PressedFrame(TwoDWinControl& view) {
  return view.selectedFrame = FrameAt(view.data.root, view.selectedDepth, view.selectedPath);
}

// Moves every 2D view by (dU, dV) plane units, as the world moves under the pointer.
void Pan(TwoDWinControl& view, float dU, float dV) {
  const Vector d = view.UnprojectDelta({dU, dV});
  view.centerU += dU;
  view.centerV += dV;
  view.TwoDCenter.x += d.x;
  view.TwoDCenter.y += d.y;
  view.TwoDCenter.z += d.z;
  view.TwoDDirty = true;
}

// Unit direction, in plane units with y upwards, from the pointer to the pressed frame's origin.
ScreenDirection DirectionFromOrigin(const TwoDWinControl& view, int X, int Y) {
  const double a = (double{view.originX} - X) / view.TwoDScale;
  const double b = (Y - double{view.originY}) / view.TwoDScale;
  double len = std::sqrt(a * a + b * b);
  if (len == 0) len = 1;  // the pointer on the origin itself
  return {static_cast<float>(a / len), static_cast<float>(b / len)};
}

// The rotation that carries the start direction onto the current one, about the axis normal to
// the view's plane.
FrameTransformMatrix SweptRotation(int plane, ScreenDirection s, ScreenDirection c) {
  FrameTransformMatrix cur, start;
  float* C = cur.m;
  float* S = start.m;
  switch (plane) {
    case kPlaneXZ:
      C[0] = -c.x, C[2] = c.y, C[8] = -c.y, C[10] = -c.x;
      S[0] = -s.x, S[2] = -s.y, S[8] = s.y, S[10] = -s.x;
      break;
    case kPlaneZY:
      C[5] = c.x, C[6] = -c.y, C[9] = c.y, C[10] = c.x;
      S[5] = s.x, S[6] = s.y, S[9] = -s.y, S[10] = s.x;
      break;
    default:
      C[0] = c.x, C[1] = -c.y, C[4] = c.y, C[5] = c.x;
      S[0] = s.x, S[1] = s.y, S[4] = -s.y, S[5] = s.x;
      break;
  }
  return MatrixMatrix(start, cur);
}

}  // namespace

void MouseDown2D(TwoDWinControl& view, MouseButton button, int X, int Y) {
  view.lastX = X;
  view.lastY = Y;
  if (button == MouseButton::Right) {
    view.dragButtons |= kRightHeld;
    // Zooming out stops before the scale would reach 0.01 pixels per unit.
    if (view.ToolMode == kZoom && double{view.TwoDScale} * 0.5 > kMinScale) {
      view.TwoDScale *= 0.5f;
      view.TwoDDirty = true;
    }
  }
  if (button == MouseButton::Middle) view.dragButtons |= kMiddleHeld;
  if (button != MouseButton::Left) return;

  view.dragButtons |= kLeftHeld;
  Frame& frame = view.FindSelectedFrame();
  view.selectedFrame = &frame;
  view.selectedDepth = view.cursor.depth < 0 ? 0 : view.cursor.depth;
  view.selectedPath = view.cursor.Address();
  view.leftDragOpen = false;

  if (view.ToolMode == kZoom && double{view.TwoDScale} * 2 <= kMaxScale) {
    view.TwoDScale *= 2;
    view.TwoDDirty = true;
  }
  if (view.ToolMode == kRotateFrame && UsableScale(view.TwoDScale)) {
    view.rotateStartMatrix = frame.frameMatrix;
    const TwoDVect o = view.ProjectPoint(VectorMatrix({0, 0, 0}, view.GetFrameMatrix()));
    view.originX = static_cast<float>(view.PixelColumn(o.u));
    view.originY = static_cast<float>(view.PixelRow(o.v));
    view.startDir = DirectionFromOrigin(view, X, Y);
  }
  if (view.ToolMode == kMoveFrame || view.ToolMode == kRotateFrame) {
    view.undoMatrix = frame.frameMatrix;
    view.leftDragOpen = true;
  }
}

void MouseMove2D(TwoDWinControl& view, int X, int Y) {
  const bool usable = UsableScale(view.TwoDScale);
  const float dX =
      usable ? static_cast<float>(static_cast<double>(X - view.lastX) / view.TwoDScale) : 0;
  const float dY =
      usable ? static_cast<float>(static_cast<double>(view.lastY - Y) / view.TwoDScale) : 0;
  if (view.dragButtons == kMiddleHeld && usable) Pan(view, dX, dY);
  if (view.dragButtons == kLeftHeld && usable) {
    const Vector d = view.UnprojectDelta({dX, dY});
    switch (view.ToolMode) {
      case kMoveFrame:
        // The frame's own matrix moves: under a rotated or scaled parent the frame does not
        // follow the pointer exactly.
        if (Frame* frame = PressedFrame(view)) {
          FrameTransformMatrix& m = frame->frameMatrix;
          m.m[12] += d.x;
          m.m[13] += d.y;
          m.m[14] += d.z;
          view.TwoDDirty = view.ThreeDDirty = true;
        }
        break;
      case kPanView:
        Pan(view, dX, dY);
        break;
      case kRotateFrame:
        if (Frame* frame = PressedFrame(view)) {
          view.curDir = DirectionFromOrigin(view, X, Y);
          const FrameTransformMatrix r = SweptRotation(view.plane, view.startDir, view.curDir);
          frame->frameMatrix = MatrixMatrix(r, view.rotateStartMatrix);
          view.TwoDDirty = view.ThreeDDirty = true;
        }
        break;
      case kMoveCameraCenter:
        view.cameraCenter.x -= d.x;
        view.cameraCenter.y -= d.y;
        view.cameraCenter.z -= d.z;
        view.TwoDDirty = view.ThreeDDirty = true;
        break;
      default:
        break;
    }
  }
  if (view.dragButtons != 0) {
    view.lastX = X;
    view.lastY = Y;
  }
}

void MouseUp2D(TwoDWinControl& view, int X, int Y, const FrameMatrixRecorder& record) {
  MouseMove2D(view, X, Y);
  EndDrag2D(view, record);
}

void EndDrag2D(TwoDWinControl& view, const FrameMatrixRecorder& record) {
  view.dragButtons = 0;
  // Any release ends the drag, so it also ends the left press: a frame moved before a second
  // button came and went is recorded then, and never left changed without an undo step.
  const bool pressOpen = view.leftDragOpen;
  view.leftDragOpen = false;
  if (!pressOpen || (view.ToolMode != kMoveFrame && view.ToolMode != kRotateFrame)) return;
  if (Frame* frame = PressedFrame(view)) {
    if (record) record(*frame, view.undoMatrix, frame->frameMatrix);
  }
}

bool WheelZoom2D(TwoDWinControl& view, int X, int Y, float factor) {
  if (!UsableScale(view.TwoDScale) || !(factor > 0)) return false;
  const double scale = view.TwoDScale;
  double next = scale * factor;
  if (next > kMaxScale) next = kMaxScale;
  if (next <= kMinScale) next = kMinScale * 1.0001;
  if (static_cast<float>(next) == view.TwoDScale) return false;
  // The plane point under the pointer, before and after; the difference is panned away.
  const double offU = X - view.halfW, offV = view.halfH - Y;
  const double shift = 1 / next - 1 / scale;
  view.TwoDScale = static_cast<float>(next);
  Pan(view, static_cast<float>(offU * shift), static_cast<float>(offV * shift));
  return true;
}

Vector WorldAtPixel(const TwoDWinControl& view, int X, int Y) {
  if (!UsableScale(view.TwoDScale)) return {};
  const double scale = view.TwoDScale;
  const double u = (X - view.halfW) / scale - view.centerU;
  const double v = (view.halfH - Y) / scale - view.centerV;
  return view.UnprojectDelta({static_cast<float>(u), static_cast<float>(v)});
}

}  // namespace cme
