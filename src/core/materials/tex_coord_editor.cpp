// The texture-coordinate view: drawing, scroll bars, zoom and dragging.
#include "core/materials/tex_coord_editor.h"

#include <algorithm>

#include "core/image/canvas.h"
#include "core/materials/captions.h"
#include "core/textures/texture_file.h"

namespace cme {

namespace {

// A function-local static is built on first use and lives until the program ends, so a texture_
// pointing at it never dangles.
const Texture& whiteTexel() {
  static const Texture texel;
  return texel;
}

}  // namespace

TexCoordEditor::TexCoordEditor() : view_(kViewSize, kViewSize, PixelFromColor(backgroundColor)) {}

// Only the pointer is kept, so the caller must keep the texture alive until another one is set.
// The bitmap is not converted here: rebuildImage makes the next DrawTexTri do it.
void TexCoordEditor::SetTexture(const Texture* texture) {
  texture_ = texture ? texture : &whiteTexel();
  rebuildImage = true;
}

std::string TexCoordEditor::zoomLabel() const { return Caption({"x", std::to_string(viewZoom)}); }

void TexCoordEditor::ClearView() {
  Canvas canvas(view_);
  canvas.brushColor = backgroundColor;
  canvas.FillRect(0, 0, kViewSize, kViewSize);
}

void TexCoordEditor::ResetStatus() {
  statusX_ = "X:";
  statusY_ = "Y:";
}

// u from 0 to 1 spans texel 0 to width - 1, and the scroll offset is in texels, so it is zoomed
// too. With width 256, zoom 2 and scrollX 10, u = 1 gives 255 * 2 - 20 = 490, which lies right of
// the view.
double TexCoordEditor::viewX(float u) const {
  const double texel = double{u} * (textureWidth() - 1);
  return texel * viewZoom - static_cast<double>(scrollX) * viewZoom;
}

// v grows upwards while view rows grow downwards, hence 1 - v: with height 64, v = 1 is texel row
// 0 and v = 0 is row 63.
double TexCoordEditor::viewY(float v) const {
  const double texel = (1.0 - double{v}) * (textureHeight() - 1);
  return texel * viewZoom - static_cast<double>(scrollY) * viewZoom;
}

// The result is either every corner of the face or nothing, so callers may use the indices on
// textureCoords unchecked and need only test for empty.
std::vector<int> TexCoordEditor::faceCorners() const {
  if (!coords_ || face_ < 0 || face_ >= static_cast<int>(coords_->textureFaces.size())) return {};
  const FaceP& face = coords_->textureFaces[static_cast<std::size_t>(face_)];
  const int count = static_cast<int>(coords_->textureCoords.size());
  std::vector<int> corners;
  for (const int index : face.indices) {
    // A face that points outside the coordinate list cannot be shown or dragged.
    if (index < 0 || index >= count) return {};
    corners.push_back(index);
  }
  return corners;
}

// Paints in layers: the texture first, then the outline and corner mark over it. Pixels the
// texture does not reach are left as they were, and the status texts change only when a valid
// highlighted selection is drawn.
void TexCoordEditor::DrawTexTri() {
  if (!texture_) texture_ = &whiteTexel();
  if (rebuildImage) {
    textureImage_ = TextureToBitmap(*texture_);
    rebuildImage = false;
  }

  // The texture at the zoom, its top-left corner at minus the zoomed scroll offset.
  const int zoom = viewZoom;
  const int w = textureImage_.width(), h = textureImage_.height();
  // The texel column of each view column, found once per draw rather than once per pixel.
  int columns = 0;
  int columnOf[kViewSize];
  for (; columns < kViewSize; ++columns) {
    // Integer division repeats each texel zoom times: with scrollX 3 and zoom 4, columns 0 to 3
    // show texel 3 and column 4 starts texel 4. The product is taken in long long so that it
    // cannot overflow int.
    const long long tx = (static_cast<long long>(scrollX) * zoom + columns) / zoom;
    // Stopping here leaves `columns` as the number of filled entries in columnOf; the row loop
    // must not read past it.
    if (tx >= w) break;
    columnOf[columns] = static_cast<int>(tx);
  }
  for (int y = 0; y < kViewSize; ++y) {
    const long long ty = (static_cast<long long>(scrollY) * zoom + y) / zoom;
    if (ty >= h) break;
    const std::uint32_t* source = textureImage_.row(static_cast<int>(ty));
    std::uint32_t* target = view_.row(y);
    for (int x = 0; x < columns; ++x) target[x] = source[columnOf[x]];
  }

  if (!highlight) return;
  const std::vector<int> corners = faceCorners();
  if (corners.empty()) return;
  const auto& coords = coords_->textureCoords;
  const int W = textureWidth(), H = textureHeight();

  Canvas canvas(view_);
  const auto outline = [&](ColorRef color) {
    canvas.penColor = color;
    const TwoDVect& first = coords[static_cast<std::size_t>(corners[0])];
    canvas.MoveTo(CanvasCoord(viewX(first.u)), CanvasCoord(viewY(first.v)));
    // j runs one past the last corner and the modulo brings it back to corner 0, which closes the
    // outline.
    for (std::size_t j = 1; j <= corners.size(); ++j) {
      const TwoDVect& c = coords[static_cast<std::size_t>(corners[j % corners.size()])];
      canvas.LineTo(CanvasCoord(viewX(c.u)), CanvasCoord(viewY(c.v)));
    }
  };
  const auto texelX = [&](const TwoDVect& c) {
    return std::to_string(CanvasCoord(double{c.u} * (W - 1)));
  };
  // Uses v unflipped, so the number shown counts texel rows from the bottom of the texture, unlike
  // the position from viewY.
  const auto texelY = [&](const TwoDVect& c) {
    return std::to_string(CanvasCoord(double{c.v} * (H - 1)));
  };

  if (corner_ >= 0) {
    if (corner_ >= static_cast<int>(corners.size())) return;
    // The outline goes first so that the corner mark lies on top of it.
    outline(inactiveColor);
    const TwoDVect& c =
        coords[static_cast<std::size_t>(corners[static_cast<std::size_t>(corner_)])];
    const double x = viewX(c.u), y = viewY(c.v);
    canvas.penColor = selectedColor;
    canvas.brushColor = selectedColor;
    canvas.Ellipse(CanvasCoord(x - 2), CanvasCoord(y - 2), CanvasCoord(x + 2), CanvasCoord(y + 2));
    statusX_ = Caption({"X: ", texelX(c)});
    statusY_ = Caption({"Y: ", texelY(c)});
  } else {
    std::string xs, ys;
    for (std::size_t j = 0; j < corners.size(); ++j) {
      const TwoDVect& c = coords[static_cast<std::size_t>(corners[j])];
      if (j) {
        xs += ", ";
        ys += ", ";
      }
      xs += texelX(c);
      ys += texelY(c);
    }
    statusX_ = Caption({"X: (", xs, ")"});
    statusY_ = Caption({"Y: (", ys, ")"});
    outline(selectedColor);
  }
}

// Must run after the zoom or the texture size changes and before drawing, because it sets the bar
// ranges and pulls the scroll offsets back into them.
void TexCoordEditor::scrollcheck() {
  const long long zw = static_cast<long long>(textureWidth()) * viewZoom;
  const long long zh = static_cast<long long>(textureHeight()) * viewZoom;
  const double zoom = viewZoom;
  bars_ = ScrollBars{};
  if (zw <= kViewSize && zh <= kViewSize) {
    scrollX = scrollY = 0;
    return;
  }
  bars_.cornerVisible = true;
  if (zw > kViewSize && zh > kViewSize) {
    bars_.horizontalVisible = bars_.verticalVisible = true;
    // With both bars shown, each covers 16 pixels of the view, so 240 remain: a 512 texel width at
    // zoom 1 scrolls to 512 - 240 = 272, and a 256 texel width at zoom 8 to 256 - 30 = 226.
    bars_.horizontalMax = static_cast<int>(textureWidth() - (kViewSize - kBarWidth) / zoom);
    bars_.verticalMax = static_cast<int>(textureHeight() - (kViewSize - kBarWidth) / zoom);
  } else if (zw > kViewSize) {
    bars_.horizontalVisible = true;
    bars_.horizontalMax = static_cast<int>(textureWidth() - kViewSize / zoom);
    scrollY = 0;
  } else {
    bars_.verticalVisible = true;
    bars_.verticalMax = static_cast<int>(textureHeight() - kViewSize / zoom);
    scrollX = 0;
  }
  // A bar keeps its position within its range, and the view follows it.
  scrollX = std::clamp(scrollX, 0, bars_.horizontalVisible ? bars_.horizontalMax : 0);
  scrollY = std::clamp(scrollY, 0, bars_.verticalVisible ? bars_.verticalMax : 0);
}

// Doubling keeps the zoom a power of two. The offsets are in texels, so the same texel stays at
// the top left unless scrollcheck has to clamp it.
void TexCoordEditor::FormZoomIn() {
  if (viewZoom >= maxZoom) return;
  viewZoom *= 2;
  rebuildImage = true;
  scrollcheck();
  DrawTexTri();
}

void TexCoordEditor::FormZoomOut() {
  if (viewZoom <= 1) return;
  viewZoom /= 2;
  const long long zw = static_cast<long long>(textureWidth()) * viewZoom;
  const long long zh = static_cast<long long>(textureHeight()) * viewZoom;
  // The smaller picture no longer covers the whole view, and DrawTexTri would leave the old pixels
  // around it, so the background is painted first.
  if (zw < kViewSize || zh < kViewSize) ClearView();
  rebuildImage = true;
  scrollcheck();
  DrawTexTri();
}

void TexCoordEditor::HorizontalChange(int position) {
  // A hidden bar has a maximum of 0, which pins its offset to 0 whatever position comes in.
  scrollX = std::clamp(position, 0, bars_.horizontalMax);
  DrawTexTri();
}

void TexCoordEditor::VerticalChange(int position) {
  scrollY = std::clamp(position, 0, bars_.verticalMax);
  DrawTexTri();
}

// With highlight off, drawing ends after the texture, which paints over the outline; CanDrag then
// also refuses until highlight is set again.
void TexCoordEditor::BMPRefresh() {
  highlight = false;
  DrawTexTri();
}

bool TexCoordEditor::CanDrag() const {
  if (!highlight || faceCorners().empty()) return false;
  // A corner_ of -1 passes as well and stands for dragging the whole face.
  return corner_ < static_cast<int>(faceCorners().size());
}

// Records which coordinates move and where they started. MaterialPTMove works from these starting
// values on every move, so rounding does not add up.
bool TexCoordEditor::BeginDrag(int x, int y) {
  if (!CanDrag()) return false;
  const std::vector<int> corners = faceCorners();
  const auto& coords = coords_->textureCoords;
  dragIndices_.clear();
  dragStartCoords.clear();
  if (corner_ >= 0) {
    dragCorner = corner_ + 1;
    dragIndices_.push_back(corners[static_cast<std::size_t>(corner_)]);
  } else {
    dragCorner = 0;
    dragIndices_ = corners;
  }
  for (const int index : dragIndices_)
    dragStartCoords.push_back(coords[static_cast<std::size_t>(index)]);
  dragStartX = x;
  dragStartY = y;
  dragging = true;
  return true;
}

void TexCoordEditor::MaterialPTMove(int x, int y) {
  if (!coords_ || dragIndices_.empty()) return;
  auto& coords = coords_->textureCoords;
  // Screen pixels become a share of the texture: 32 pixels at zoom 2 on a 256 texel width move u
  // by 32 / 2 / 256 = 0.0625.
  const float du = static_cast<float>((x - dragStartX) / double(viewZoom) / textureWidth());
  const float dv = static_cast<float>((y - dragStartY) / double(viewZoom) / textureHeight());
  for (std::size_t k = 0; k < dragIndices_.size(); ++k) {
    const auto index = static_cast<std::size_t>(dragIndices_[k]);
    if (index >= coords.size()) continue;
    // Corners are clamped one by one, so a face pushed against the edge flattens there; it regains
    // its shape when the mouse comes back, since the start values are untouched.
    coords[index].u = std::clamp(dragStartCoords[k].u + du, 0.0f, 1.0f);
    coords[index].v = std::clamp(dragStartCoords[k].v - dv, 0.0f, 1.0f);
  }
  DrawTexTri();
}

std::optional<TexCoordEditor::DragResult> TexCoordEditor::EndDrag(int x, int y) {
  if (!dragging) return std::nullopt;
  dragging = false;
  // The release position is applied before the coordinates are read, so `now` holds the final
  // place. `before`, `now` and `indices` run in parallel, and a press and release on the same spot
  // still gives a result.
  MaterialPTMove(x, y);
  if (!coords_) return std::nullopt;
  DragResult result;
  result.before = dragStartCoords;
  result.indices = dragIndices_;
  for (const int index : dragIndices_) {
    const auto i = static_cast<std::size_t>(index);
    if (i >= coords_->textureCoords.size()) return std::nullopt;
    result.now.push_back(coords_->textureCoords[i]);
  }
  dragIndices_.clear();
  return result;
}

}  // namespace cme
