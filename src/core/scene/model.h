// Model: what one file holds, the root frame and the model-wide material list.
#pragma once

#include <vector>

#include "core/scene/frame.h"
#include "core/scene/material.h"

namespace cme {

struct Model {
  Frame root;
  std::vector<MaterialData> materials;
  // The speed of the animation keys as a DirectX file gives it (AnimTicksPerSecond); 0 when the
  // file gives none. dotXSI files carry no speed.
  int animTicksPerSecond = 0;
};

}  // namespace cme
