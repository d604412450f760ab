// The seven colours of the views, chosen in the colour options dialog and kept for the run only.
// Values are 0x00BBGGRR. kDefaultColors is the one place of their start values: every view and
// renderer starts from it.
#pragma once

#include "core/image/image.h"

namespace cme {

struct ColorSettings {
  ColorRef ThreeDWinColor = 0x000000;           // black
  ColorRef TwoDWinColor = 0xFFFFFF;             // white
  ColorRef WireRenderSelected = 0x0000FF;       // red
  ColorRef WireRenderSelectedChild = 0x00FF00;  // lime
  ColorRef WireRenderUnselected = 0xFF0000;     // blue
  ColorRef WorldAxes = 0x808000;                // teal
  ColorRef ObjAxes = 0x00FFFF;                  // yellow
  friend bool operator==(const ColorSettings&, const ColorSettings&) = default;
};

inline constexpr ColorSettings kDefaultColors{};

}  // namespace cme
