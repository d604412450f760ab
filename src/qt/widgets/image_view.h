// ImageView: shows one of our Images through a QImage over the same pixels (no copy), and hands
// its mouse events on. The Image must outlive the view or be replaced before it goes.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

#include "qt/ports/qt_image.h"

namespace cme {

class ImageView : public QWidget {
  Q_OBJECT
 public:
  explicit ImageView(QWidget* parent = nullptr);
  void setImage(const Image* image) {
    image_ = image;
    update();
  }
  const Image* image() const { return image_; }

  // Mouse events in view pixels: (left button?, x, y).
  std::function<void(bool, int, int)> onPress, onRelease;
  std::function<void(int, int)> onMove;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  const Image* image_ = nullptr;
};

// A frame that reports a left click: the colour panels and swatches.
class ClickPanel : public QWidget {
  Q_OBJECT
 public:
  explicit ClickPanel(QWidget* parent = nullptr);
  void setColor(ColorRef color);
  ColorRef color() const { return color_; }

 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  ColorRef color_ = 0;
};

}  // namespace cme
