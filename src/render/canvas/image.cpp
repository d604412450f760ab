// Image is header-only; this unit keeps the target a real library for the drawing code.
#include "render/canvas/image.h"
