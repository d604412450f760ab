// TexCoordEditor: the texture-coordinate view inside the material editor. It shows the current
// texture at a power-of-two zoom in a 256 by 256 view with scroll bars, draws the selected face's
// texture coordinates over it, and moves them when the user drags the face or one of its corners.
//
// It draws into `view`, an Image the dialog shows as it is. The material editor owns it, sets the
// texture, coordinates and selection it works on, runs its own commit helpers before the handlers
// that need them, and records a finished drag (EndDrag's result) through the document.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/image/image.h"
#include "core/scene/records.h"
#include "core/scene/texture.h"

namespace cme {

class TexCoordEditor {
 public:
  static constexpr int kViewSize = 256;   // width and height of the view
  static constexpr int kBarWidth = 16;    // thickness of a scroll bar
  static constexpr int kBarLength = 240;  // the bars sit inside the view, leaving a corner square
  static constexpr int kLargeStep = 10;

  TexCoordEditor();

  // --- what it works on (set by the material editor)
  void SetTexture(const Texture* texture);  // nullptr: a 1 by 1 white texel
  void SetCoords(MeshTextureCoords* coords) { coords_ = coords; }
  // The face tree's selection: face -1 for none; corner -1 when the face node itself is selected.
  void SetSelection(int face, int corner) {
    face_ = face;
    corner_ = corner;
  }
  int selectedFace() const { return face_; }

  // --- state
  bool highlight = false;
  bool rebuildImage = true;
  int viewZoom = 1;
  int maxZoom = 8;
  int scrollX = 0, scrollY = 0;         // in texels, not zoomed
  ColorRef selectedColor = 0xFF00FF;    // magenta
  ColorRef inactiveColor = 0xFFFF00;    // cyan
  ColorRef backgroundColor = 0xF0F0F0;  // the window colour, for what the texture does not cover
  bool dragging = false;
  int dragStartX = 0, dragStartY = 0;
  int dragCorner = 0;                     // 0 the whole face, k corner k - 1
  std::vector<TwoDVect> dragStartCoords;  // one per dragged corner, sized to the face

  struct ScrollBars {
    bool horizontalVisible = false, verticalVisible = false, cornerVisible = false;
    int horizontalMax = 0, verticalMax = 0;
  };
  const ScrollBars& scrollBars() const { return bars_; }
  const Image& view() const { return view_; }
  const std::string& statusX() const { return statusX_; }
  const std::string& statusY() const { return statusY_; }
  std::string zoomLabel() const;

  // --- drawing
  void ClearView();
  void ResetStatus();
  void DrawTexTri();
  void scrollcheck();

  // --- handlers (the material editor runs its commit helpers first where they apply)
  void FormZoomIn();
  void FormZoomOut();
  void HorizontalChange(int position);
  void VerticalChange(int position);
  void BMPRefresh();

  // Dragging. BeginDrag is the left-button press; false when nothing can be dragged (nothing
  // highlighted or selected, no coordinates). CanDrag says so beforehand.
  bool CanDrag() const;
  bool BeginDrag(int x, int y);
  void MaterialPTMove(int x, int y);
  // The left-button release: the last move, then what to record (nothing when no drag ran).
  struct DragResult {
    std::vector<TwoDVect> before, now;
    std::vector<int> indices;
  };
  std::optional<DragResult> EndDrag(int x, int y);

  // View position of a texture coordinate at the present zoom and scroll, before truncation.
  double viewX(float u) const;
  double viewY(float v) const;

 private:
  // The coordinate indices of the selected face's corners that lie inside the coordinate list;
  // empty when nothing valid is selected.
  std::vector<int> faceCorners() const;
  int textureWidth() const { return texture_ ? texture_->width : 1; }
  int textureHeight() const { return texture_ ? texture_->height : 1; }

  const Texture* texture_ = nullptr;
  MeshTextureCoords* coords_ = nullptr;
  int face_ = -1, corner_ = -1;
  // The texture at its natural size; the zoom is applied while copying it to the view, so a
  // large texture at x8 never needs a bitmap sixty-four times its size.
  Image textureImage_;
  Image view_;
  ScrollBars bars_;
  std::string statusX_ = "X:", statusY_ = "Y:";
  std::vector<int> dragIndices_;
};

}  // namespace cme
