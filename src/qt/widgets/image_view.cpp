// Image display and clickable colour panels.
#include "qt/widgets/image_view.h"

#include <QMouseEvent>
#include <QPainter>

namespace cme {

ImageView::ImageView(QWidget* parent) : QWidget(parent) { setMouseTracking(false); }

void ImageView::paintEvent(QPaintEvent*) {
  // Before the first setImage, or for an image of no width, nothing is painted and the widget
  // keeps its background.
  if (!image_ || image_->width() == 0) return;
  QPainter painter(this);
  painter.drawImage(0, 0, WrapImage(*image_));
}

void ImageView::mousePressEvent(QMouseEvent* event) {
  if (onPress)
    onPress(event->button() == Qt::LeftButton, event->position().toPoint().x(),
            event->position().toPoint().y());
}

void ImageView::mouseMoveEvent(QMouseEvent* event) {
  if (onMove) onMove(event->position().toPoint().x(), event->position().toPoint().y());
}

void ImageView::mouseReleaseEvent(QMouseEvent* event) {
  if (onRelease)
    onRelease(event->button() == Qt::LeftButton, event->position().toPoint().x(),
              event->position().toPoint().y());
}

ClickPanel::ClickPanel(QWidget* parent) : QWidget(parent) { setCursor(Qt::PointingHandCursor); }

void ClickPanel::setColor(ColorRef color) {
  color_ = color;
  update();
}

void ClickPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // ColorRef holds red in its lowest byte, then green, then blue: 0xFF8000 splits into red 0x00,
  // green 0x80 and blue 0xFF.
  painter.fillRect(rect(), QColor(color_ & 0xFF, (color_ >> 8) & 0xFF, (color_ >> 16) & 0xFF));
  painter.setPen(palette().color(QPalette::Dark));
  // A one-pixel pen draws the right and bottom edges just outside the rectangle given, so both are
  // pulled in by one; otherwise the widget would clip them away.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ClickPanel::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit clicked();
}

}  // namespace cme
