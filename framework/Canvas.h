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
  bool eraseBackground = true;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace fw
