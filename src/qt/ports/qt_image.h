// Our Image seen by Qt: a QImage over the same pixels, no copy (the layouts are the same).
#pragma once

#include <QImage>

#include "core/image/image.h"

namespace cme {

// Valid while the Image is neither resized nor destroyed; copy() it to keep it longer.
inline QImage WrapImage(const Image& image) {
  return QImage(reinterpret_cast<const uchar*>(image.data()), image.width(), image.height(),
                image.bytesPerLine(), QImage::Format_RGB32);
}

}  // namespace cme
