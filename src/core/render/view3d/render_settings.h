// How a 3D view draws: the render mode, the two transparency switches, the colours and the
// light. One value per 3D view (ThreeDView::settings); both renderers draw from it.
#pragma once

#include "core/base/vectors.h"
#include "core/image/image.h"
#include "core/image/view_colors.h"

namespace cme {

// The numbers are those of the view's render mode everywhere it is counted (the benchmarks'
// arguments among them).
enum class RenderMode { Wireframe = 0, Flat = 1, Smooth = 2 };

struct RenderSettings {
  RenderMode renderMode = RenderMode::Smooth;
  bool allowTransparent = true;
  bool showHiddenTransparent = true;

  ColorRef ThreeDWinColor = kDefaultColors.ThreeDWinColor;
  ColorRef WireRenderSelected = kDefaultColors.WireRenderSelected;
  ColorRef WireRenderSelectedChild = kDefaultColors.WireRenderSelectedChild;
  ColorRef WireRenderUnselected = kDefaultColors.WireRenderUnselected;

  // The light and the viewer both look along the eye's viewing axis (a head light).
  Vector lightDirection{0, 0, -1};
  Vector eyeDirection{0, 0, -1};

  // The outline colour of a frame by its selectState (1 selected, 2 a child of the selected).
  ColorRef WireColor(int selectState) const {
    return selectState == 1   ? WireRenderSelected
           : selectState == 2 ? WireRenderSelectedChild
                              : WireRenderUnselected;
  }
};

}  // namespace cme
