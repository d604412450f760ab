// TwoDImage: shows one 2D view's bitmap and hands its mouse events to the model window. The
// bitmap is shown through a QImage over the same pixels, without a copy.
#pragma once

#include <QWidget>

namespace cme {

class Image;
class TMDIChild;

class TwoDImage : public QWidget {
  Q_OBJECT
 public:
  TwoDImage(TMDIChild& owner, int plane, QWidget* parent = nullptr);
  void setBitmap(const Image* bitmap) { bitmap_ = bitmap; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  TMDIChild& owner_;
  int plane_;
  const Image* bitmap_ = nullptr;
};

}  // namespace cme
