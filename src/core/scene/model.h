// Model: what one file holds, the root frame and the model-wide material list.
#pragma once

#include <vector>

#include "core/scene/frame.h"
#include "core/scene/material.h"

namespace cme {

struct Model {
  Frame root;
  std::vector<MaterialData> materials;
};

}  // namespace cme
