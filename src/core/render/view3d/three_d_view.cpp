// The 3D view's walk, projection bookkeeping and camera drags.
#include "core/render/view3d/three_d_view.h"

#include <algorithm>
#include <cmath>

namespace cme {

// The class declares noModel_ ahead of cursor, so it is already constructed when the cursor is
// bound to it.
ThreeDView::ThreeDView() : cursor(noModel_) {}

void ThreeDView::Attach(Model& model, Vector& center, float& distance) {
  data = &model;
  cameraCenter = &center;
  cameraDistance = &distance;
  cursor.Rebind(model.root);
  cursor.ResetRenderList();

  settings = RenderSettings{};
  angleX = 0.574f;
  angleY = 4.168f;
  angleZ = 0.0f;
  dragButtons = 0;
  graphicsInterface = kOpenGLInterface;
}

// Walks the tree up to three times with the one cursor: to count frames when a pose is set, then
// once per pass. Each walk must begin with ResetRenderList, because the previous one leaves the
// cursor at its end.
void ThreeDView::Render() {
  if (data == nullptr || renderer_ == nullptr) return;
  renderer_->BeginRender(*this);
  usePose_ = false;
  const auto pass = [this](unsigned char which) {
    renderPass = which;
    walkIndex_ = 0;
    cursor.ResetRenderList();
    do {
      Frame& frame = cursor.GetFramePtr();
      if (frame.visibleA && frame.visibleC) {
        RenderFrame(frame);
        // Bones are gathered in the opaque pass only, so a second pass does not add them twice.
        if (which == 0 && usePose_ && drawBones && !frame.hasMesh) addBone(frame);
      }
      // Hidden frames advance the index too, since the pose holds one transform per frame in walk
      // order, whether drawn or not.
      ++walkIndex_;
    } while (cursor.IncRenderList());
  };
  // A pose is used only when it has a transform for every frame of the tree, which a first walk
  // counts when the tree may have changed since the pose was made.
  if (pose != nullptr) {
    std::size_t count = 0;
    cursor.ResetRenderList();
    do {
      ++count;
    } while (cursor.IncRenderList());
    usePose_ = count == pose->world.size();
  }
  bones_.clear();
  pass(0);
  if (renderer_->WantsTranslucentPass(*this)) pass(1);
  if (!bones_.empty()) renderer_->RenderBones(*this, bones_);
  // Outside a picture worldMatrix must go back to the cursor's own matrix, as the caller may clear
  // or replace the pose by then.
  usePose_ = false;
  renderer_->EndRender(*this);
}

void ThreeDView::addBone(const Frame& frame) {
  // Render matched only the length of world against the tree, so the index into parent is checked
  // separately. A negative parent means there is nothing to draw a line from.
  const int parent = walkIndex_ < pose->parent.size() ? pose->parent[walkIndex_] : -1;
  if (parent < 0 || cameraCenter == nullptr) return;
  const FrameTransformMatrix view = ViewMatrix();
  const auto eye = [&](std::size_t i) {
    return VectorMatrix({0, 0, 0}, EyeMatrix(pose->world[i], *cameraCenter, view));
  };
  bones_.push_back({eye(static_cast<std::size_t>(parent)), eye(walkIndex_),
                    settings.WireColor(frame.selectState)});
}

FrameTransformMatrix ThreeDView::worldMatrix() const {
  if (usePose_ && walkIndex_ < pose->world.size()) return pose->world[walkIndex_];
  return cursor.GetFrameMatrix();
}

FrameTransformMatrix ThreeDView::ViewMatrix() const {
  const float distance = cameraDistance != nullptr ? *cameraDistance : 0.0f;
  return cme::ViewMatrix(angleX, angleY, angleZ, distance, graphicsInterface);
}

void ThreeDView::RenderFrame(Frame& frame) {
  if (!frame.hasMesh || renderer_ == nullptr || cameraCenter == nullptr) return;
  const FrameTransformMatrix modelView = EyeMatrix(worldMatrix(), *cameraCenter, ViewMatrix());
  renderer_->RenderFrame(*this, frame, modelView);
}

void ThreeDView::FrameResize(int newWidth, int newHeight) {
  clientWidth = std::max(newWidth, 0);
  clientHeight = std::max(newHeight, 0);
  halfW = clientWidth / 2;
  halfH = clientHeight / 2;
  width = clientWidth == 0 ? 1 : clientWidth;
  height = clientHeight == 0 ? 1 : clientHeight;
  // The aspect factor turns the half width into the half height, so the field of view is vertical:
  // at 800 by 600, 400 * 600 / 800 = 300 pixels over the tangent of half the angle.
  const double d = (halfW / std::tan(double{kFieldOfView} * 0.5)) *
                   (double{static_cast<float>(height)} / static_cast<float>(width));
  projScale = static_cast<float>(d);
  // A view 0 or 1 pixels wide has a halfW of 0 and so a scale of 0, which would make the divisions
  // by projScale here and in dragCamera infinite.
  if (projScale == 0) projScale = 1;
  zoomScale = 100.0f / projScale;
  if (renderer_ != nullptr) renderer_->Resize(*this);
}

// Every press, including that of a second button, takes a new snapshot of pointer and camera.
// dragCamera works from this snapshot rather than from the last move, so rounding does not build
// up during a drag.
void ThreeDView::mouseDown(ThreeDButton button, int X, int Y) {
  startX = static_cast<float>(X);
  startY = static_cast<float>(Y);
  startDistance = cameraDistance != nullptr ? *cameraDistance : 0.0f;
  startAngleX = angleX;
  startAngleY = angleY;
  if (cameraCenter != nullptr) startCenter = *cameraCenter;
  if (button == ThreeDButton::Right) dragButtons |= kDragRight;
  if (button == ThreeDButton::Left) dragButtons |= kDragLeft;
  if (button == ThreeDButton::Middle) dragButtons |= kDragMiddle;
}

// The button bits are compared for equality, so holding two buttons at once matches no branch and
// the camera stands still.
void ThreeDView::dragCamera(int X, int Y) {
  if (dragButtons == kDragRight && cameraDistance != nullptr) {
    const float distance =
        static_cast<float>(startDistance + (double{static_cast<float>(Y)} - startY) * zoomScale);
    *cameraDistance = distance < 0 ? 0.0f : distance;
  }
  if (dragButtons == kDragLeft) {
    // A view too small to have a half width would divide by zero; it turns as if 2 wide.
    const double w = halfW > 0 ? halfW : 1, h = halfH > 0 ? halfH : 1;
    // Crossing half the view turns the camera by half a circle. With halfW 400, a drag of 100
    // pixels to the right gives a yaw of -100 / 400 * pi, a quarter of pi off angleY.
    const double yaw = (startX - double{static_cast<float>(X)}) / w * kPi;
    const double pitch = (startY - double{static_cast<float>(Y)}) / h * kPi;
    const float halfPi = kPi / 2.0f;
    // Pitch stops a quarter turn either way, while yaw is left unbounded.
    angleX = std::clamp(static_cast<float>(startAngleX - pitch), -halfPi, halfPi);
    angleY = static_cast<float>(startAngleY + yaw);
  }
  if (dragButtons == kDragMiddle && cameraCenter != nullptr && cameraDistance != nullptr) {
    // World units per pixel at the orbit centre's depth; the eye axes in world terms are the
    // columns of the view rotation. Eye y grows upwards in both pictures; eye x grows to the
    // right in OpenGL's and to the left in the software one.
    const double perPixel = std::max(double{*cameraDistance}, 0.01) / projScale;
    const double sx = graphicsInterface == kOpenGLInterface ? 1 : -1;
    const double ex = sx * (double{static_cast<float>(X)} - startX) * perPixel;
    const double ey = (startY - double{static_cast<float>(Y)}) * perPixel;
    const FrameTransformMatrix v = ViewMatrix();
    const auto f = [](double d) { return static_cast<float>(d); };
    *cameraCenter = {f(startCenter.x + ex * v.m[0] + ey * v.m[1]),
                     f(startCenter.y + ex * v.m[4] + ey * v.m[5]),
                     f(startCenter.z + ex * v.m[8] + ey * v.m[9])};
  }
}

bool ThreeDView::wheelZoom(float steps) {
  if (cameraDistance == nullptr || steps == 0) return false;
  // A distance of 0 could never grow by a ratio; zooming out starts from a small one.
  const double from = steps < 0 ? std::max(double{*cameraDistance}, 0.1) : *cameraDistance;
  // One notch in takes a distance of 10 to 8, one notch out takes it to 12.5. From 0, zooming out
  // starts at 0.1 and gives 0.125.
  const float next = static_cast<float>(from * std::pow(0.8, double{steps}));
  // Catches steps with no effect, such as zooming in at distance 0, so that the caller does not
  // redraw for nothing.
  if (next == *cameraDistance) return false;
  *cameraDistance = next;
  return true;
}

bool ThreeDView::mouseMove(int X, int Y) {
  // The camera is copied before the drag is applied, so that cameraChanged can compare the two
  // states.
  const float x = angleX, y = angleY, d = cameraDistance != nullptr ? *cameraDistance : 0.0f;
  const Vector c = cameraCenter != nullptr ? *cameraCenter : Vector{};
  dragCamera(X, Y);
  return dragButtons != 0 && cameraChanged(x, y, d, c);
}

bool ThreeDView::mouseUp(int X, int Y) {
  const float x = angleX, y = angleY, d = cameraDistance != nullptr ? *cameraDistance : 0.0f;
  const Vector c = cameraCenter != nullptr ? *cameraCenter : Vector{};
  // The last movement must be applied before the button bits are cleared, since dragCamera does
  // nothing without them. Clearing them all ends the drag even if another button is still down.
  dragCamera(X, Y);
  if (dragButtons == 0) return false;
  dragButtons = 0;
  return cameraChanged(x, y, d, c);
}

bool ThreeDView::cameraChanged(float x, float y, float distance, const Vector& centre) const {
  const float now = cameraDistance != nullptr ? *cameraDistance : 0.0f;
  // Exact comparison is enough here: an unmoved pointer recomputes the same values from the same
  // snapshot.
  const bool moved = cameraCenter != nullptr && !(*cameraCenter == centre);
  return angleX != x || angleY != y || now != distance || moved;
}

}  // namespace cme
