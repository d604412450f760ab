// The view state one model window's views share: 2D pan and zoom, the 3D orbit, the mouse tool
// and the redraw flags.
#pragma once

#include "core/scene/records.h"

namespace cme {

struct ViewState {
  Vector TwoDCenter;             // added to world positions to centre the model in the 2D views
  float TwoDScale = 20.0f;       // pixels per model unit in the 2D views
  Vector cameraCenter;           // the 3D camera orbits the world point -cameraCenter
  float cameraDistance = 30.0f;  // eye distance from the orbit centre
  // 0 none, 1 Move Frame, 2 Zoom, 3 Pan View, 4 Rotate Frame, 5 Move Camera Center
  int ToolMode = 0;
  bool TwoDDirty = false;
  bool ThreeDDirty = false;
  bool ViewsFitted = false;  // set by the first successful fit to a model
};

// Pixel sizes of the three 2D views: index 0 XY, 1 XZ, 2 ZY.
struct TwoDViewSizes {
  int width[3] = {1, 1, 1};
  int height[3] = {1, 1, 1};
};

}  // namespace cme
