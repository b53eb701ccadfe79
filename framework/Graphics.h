// A drawing surface with the framework's drawing state and calls.
//
// Text is drawn with its first line's baseline at the given point; each
// carriage return starts a new line one line height lower. Texts are UTF-8
// byte strings. Font names "System" and "SmallSystem" stand for the desktop's
// own font at its normal and small size; a text size of 0 means the font's
// default size.
#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>

#include <functional>
#include <string>
#include <string_view>

namespace fw {

class Picture;

class Graphics {
 public:
  explicit Graphics(QPaintDevice* device);             // opens a painter per call
  Graphics(QPainter& painter, int width, int height);  // draws into a painter already open

  int Width() const { return width_; }
  int Height() const { return height_; }

  void setForeColor(QColor colour) { foreColor_ = colour; }
  QColor ForeColor() const { return foreColor_; }
  void setTextFont(std::string_view name) { fontName_ = name; }
  void setTextSize(int points) { textSize_ = points; }
  void setBold(bool bold) { bold_ = bold; }
  void setItalic(bool italic) { italic_ = italic; }

  void DrawString(std::string_view text, double x, double y, double wrapWidth = 0);
  double StringWidth(std::string_view text) const;
  int TextHeight() const;
  int TextAscent() const;

  void DrawPicture(const Picture& picture, int x, int y);
  void DrawPicture(const Picture& picture, int x, int y, int destWidth, int destHeight, int sourceX,
                   int sourceY, int sourceWidth, int sourceHeight);
  void DrawLine(int x1, int y1, int x2, int y2);
  void DrawRect(int x, int y, int width, int height);
  void FillRect(int x, int y, int width, int height);
  void FillOval(int x, int y, int width, int height);
  void ClearRect(int x, int y, int width, int height);

  QFont font() const;
  // The font a control shows for a framework font name and size (0: the font's default size).
  static QFont fontNamed(std::string_view name, int size, bool bold = false, bool italic = false);

 private:
  void paint(const std::function<void(QPainter&)>& draw);

  QPaintDevice* device_ = nullptr;
  QPainter* painter_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  QColor foreColor_ = Qt::black;
  std::string fontName_ = "System";
  int textSize_ = 0;
  bool bold_ = false;
  bool italic_ = false;
};

}  // namespace fw
