#include "core/render/plane2d/two_d_win_control.h"

#include <algorithm>

#include "core/base/view_math.h"

namespace cme {

TwoDWinControl::TwoDWinControl(Model& model, ViewState& view, int imageHeight, int imageWidth,
                               int whichPlane)
    : AdditionalMath(model),
      plane(whichPlane),
      TwoDCenter(view.TwoDCenter),
      TwoDScale(view.TwoDScale),
      cameraCenter(view.cameraCenter),
      ToolMode(view.ToolMode),
      TwoDDirty(view.TwoDDirty),
      ThreeDDirty(view.ThreeDDirty) {
  width = std::max(imageWidth, 0);
  height = std::max(imageHeight, 0);
  halfW = width / 2;
  halfH = height / 2;
  bitmap.Resize(width, height, PixelFromColor(TwoDWinColor));
}

void TwoDWinControl::SetPlaneSize(int newWidth, int newHeight) {
  width = std::max(newWidth, 0);
  height = std::max(newHeight, 0);
  halfW = width / 2;
  halfH = height / 2;
  bitmap.Resize(width, height);
}

const Image& TwoDWinControl::ResizePlane(int newWidth, int newHeight) {
  SetPlaneSize(newWidth, newHeight);
  return PaintPlane();
}

TwoDVect TwoDWinControl::ProjectPoint(const Vector& p) const {
  switch (plane) {
    case kPlaneXZ:
      return {-p.x, p.z};
    case kPlaneZY:
      return {p.z, p.y};
    default:
      return {-p.x, p.y};
  }
}

Vector TwoDWinControl::UnprojectDelta(const TwoDVect& d) const {
  switch (plane) {
    case kPlaneXZ:
      return {-d.u, 0, d.v};
    case kPlaneZY:
      return {0, d.v, d.u};
    default:
      return {-d.u, d.v, 0};
  }
}

double TwoDWinControl::PixelColumn(float u) const {
  return (double{u} + centerU) * TwoDScale + halfW;
}

double TwoDWinControl::PixelRow(float v) const { return halfH - (double{v} + centerV) * TwoDScale; }

int TwoDWinControl::Column(const Vector& world) const {
  return CanvasCoord(PixelColumn(ProjectPoint(world).u));
}

int TwoDWinControl::Row(const Vector& world) const {
  return CanvasCoord(PixelRow(ProjectPoint(world).v));
}

void TwoDWinControl::Line(Canvas& canvas, ColorRef color, const Vector& from,
                          const Vector& to) const {
  canvas.penColor = color;
  canvas.MoveTo(Column(from), Row(from));
  canvas.LineTo(Column(to), Row(to));
}

const Image& TwoDWinControl::PaintPlane() {
  const TwoDVect center = ProjectPoint(TwoDCenter);
  centerU = center.u;
  centerV = center.v;
  Canvas canvas(bitmap);
  canvas.brushColor = TwoDWinColor;
  canvas.FillRect(0, 0, width, height);

  // World axes, crossing at the world origin.
  canvas.penColor = WorldAxes;
  const int axisRow = CanvasCoord(halfH - double{centerV} * TwoDScale);
  canvas.MoveTo(0, axisRow);
  canvas.LineTo(width, axisRow);
  const int axisColumn = CanvasCoord(double{centerU} * TwoDScale + halfW);
  canvas.MoveTo(axisColumn, 0);
  canvas.LineTo(axisColumn, height);

  // A pose is used only when it has a transform for every frame of the tree.
  usedPose_ = nullptr;
  if (pose != nullptr) {
    std::size_t frames = 0;
    ResetRenderList();
    do {
      ++frames;
    } while (IncRenderList());
    if (pose->world.size() == frames) usedPose_ = pose;
  }

  // The selected frame's own axes, long enough to leave the image whatever the zoom.
  std::size_t selectedIndex = 0;
  ResetRenderList();
  bool found = GetFramePtr().selectState == 1;
  while (!found && IncRenderList()) {
    ++selectedIndex;
    found = GetFramePtr().selectState == 1;
  }
  if (!found) selectedIndex = 0;  // none selected: the root, as the walk ends
  const FrameTransformMatrix w = drawnMatrix(selectedIndex);
  const float length =
      TwoDScale > 0 ? static_cast<float>(std::max(width, height)) / TwoDScale : 0.0f;
  const Vector origin = VectorMatrix({0, 0, 0}, w);
  Line(canvas, 0x0000FF, VectorMatrix({length, 0, 0}, w), origin);
  Line(canvas, 0x008000, origin, VectorMatrix({0, length, 0}, w));
  Line(canvas, 0xFF0000, VectorMatrix({0, 0, length}, w), origin);

  // The 3D view orbits -cameraCenter; a small circle shows where that is in this plane.
  canvas.penColor = 0x007FFF;
  const TwoDVect c = ProjectPoint(cameraCenter);
  const double du = (double{c.u} - centerU) * TwoDScale;
  const double dv = (double{c.v} - centerV) * TwoDScale;
  canvas.Ellipse(CanvasCoord((halfW - 3) - du), CanvasCoord(dv + (halfH - 3)),
                 CanvasCoord((halfW + 3) - du), CanvasCoord(dv + (halfH + 3)));

  ResetRenderList();
  std::size_t index = 0;
  do {
    Frame& frame = GetFramePtr();
    if (frame.visibleA && frame.visibleC) {
      walkIndex_ = index;
      DrawFrameOutline(frame);
      if (usedPose_ && drawBones && !frame.hasMesh && usedPose_->parent[index] >= 0) {
        const auto parent = static_cast<std::size_t>(usedPose_->parent[index]);
        Canvas bones(bitmap);
        Line(bones, penFor(frame), VectorMatrix({0, 0, 0}, usedPose_->world[parent]),
             VectorMatrix({0, 0, 0}, usedPose_->world[index]));
      }
    }
    ++index;
  } while (IncRenderList());
  usedPose_ = nullptr;
  walkIndex_ = kCursorFrame;
  return bitmap;
}

FrameTransformMatrix TwoDWinControl::drawnMatrix(std::size_t walkIndex) const {
  if (usedPose_ != nullptr && walkIndex < usedPose_->world.size())
    return usedPose_->world[walkIndex];
  return GetFrameMatrix();
}

ColorRef TwoDWinControl::penFor(const Frame& frame) const {
  if (frame.selectState == 1) return WireRenderSelected;
  if (frame.selectState == 2) return WireRenderSelectedChild;
  return WireRenderUnselected;
}

void TwoDWinControl::DrawFrameOutline(const Frame& frame) {
  const FrameTransformMatrix w =
      walkIndex_ == kCursorFrame ? GetFrameMatrix() : drawnMatrix(walkIndex_);
  const ColorRef pen = penFor(frame);
  // Each vertex is mapped once; faces share them. The model is only read, so the three views
  // of a model may paint at the same time.
  pixels_.resize(frame.vertices.size());
  std::transform(frame.vertices.begin(), frame.vertices.end(), pixels_.begin(),
                 [&](const Vector& v) {
                   const Vector world = VectorMatrix(v, w);
                   return PixelPoint{Column(world), Row(world)};
                 });
  Canvas canvas(bitmap);
  canvas.penColor = pen;
  // All of the frame's outlines have its pen, so each edge that faces share is drawn once.
  recentEdges_.Reset(3 * frame.faces.size());
  for (const FaceP& face : frame.faces) {
    // A face naming a vertex that does not exist is left out rather than read out of bounds.
    const bool valid =
        !face.indices.empty() && std::all_of(face.indices.begin(), face.indices.end(), [&](int i) {
          return i >= 0 && static_cast<std::size_t>(i) < pixels_.size();
        });
    if (!valid) continue;
    canvas.Outline(pixels_.data(), face.indices.data(), face.indices.size(), recentEdges_);
  }
}

}  // namespace cme
