// A control that the window paints itself, through a Graphics.
#pragma once

#include <QWidget>

#include <functional>

#include "framework/Graphics.h"

namespace fw {

class Canvas : public QWidget {
 public:
  explicit Canvas(QWidget* parent = nullptr) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }
  std::function<void(Graphics&)> Paint;
  // A press of the mouse at (x, y) in the canvas; true: handled.
  std::function<bool(int x, int y)> MouseDown;
  bool eraseBackground = true;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace fw
