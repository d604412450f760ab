// SoftwareImageWidget: the 3D view's surface for the software renderer. The renderer draws into
// its image when the widget paints after a request; the image is shown through a QImage over
// the same pixels.
#pragma once

#include <QImage>
#include <QWidget>
#include <memory>

#include "core/render/view3d/three_d_view.h"

namespace cme {

class SoftwareRenderer;

class SoftwareImageWidget : public QWidget {
  Q_OBJECT
 public:
  SoftwareImageWidget(ThreeDView& view, QWidget* parent = nullptr);
  ~SoftwareImageWidget() override;

  ThreeDRenderer& renderer();
  // The next paint draws a new picture.
  void invalidate() { stale_ = true; }
  // The picture as it is now (a copy).
  QImage picture();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void drawIfStale();
  ThreeDView& view_;
  std::unique_ptr<SoftwareRenderer> renderer_;
  bool stale_ = true;
};

}  // namespace cme
