#include "framework/Canvas.h"

#include <QPainter>

namespace fw {

void Canvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (eraseBackground) painter.fillRect(rect(), palette().window());
  if (!Paint) return;
  Graphics g(painter, width(), height());
  Paint(g);
}

}  // namespace fw
