/*
 * Implements Graphics drawing on Qt. Each draw call goes through paint, which uses the caller's
 * painter, saving and restoring its state, or opens a QPainter on the device for that call alone.
 * The font name, size, bold and italic fields become a QFont on each use through fontNamed, so
 * setter changes take effect on the next call. Drawing uses foreColor_. DrawString splits text at
 * carriage returns and, given a wrap width, breaks each paragraph with QTextLayout.
 */
#include "framework/Graphics.h"

#include "framework/Picture.h"
#include "base/Text.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QTextLayout>

namespace fw {

Graphics::Graphics(QPaintDevice* device)
    : device_(device), width_(device->width()), height_(device->height()) {}

Graphics::Graphics(QPainter& painter, int width, int height)
    : painter_(&painter), width_(width), height_(height) {}

// save and restore keep the pen, brush and render hints set by one call from reaching the caller's
// painter or the next call. The device painter ends when it leaves scope.
void Graphics::paint(const std::function<void(QPainter&)>& draw) {
  if (painter_) {
    painter_->save();
    draw(*painter_);
    painter_->restore();
    return;
  }
  QPainter painter(device_);
  draw(painter);
}

QFont Graphics::font() const { return fontNamed(fontName_, textSize_, bold_, italic_); }

QFont Graphics::fontNamed(std::string_view name, int size, bool bold, bool italic) {
  QFont font = QGuiApplication::font();
  // Both special names are matched case-insensitively; any other name sets the font family.
  const bool small = tovrin::eqNoCase(name, "SmallSystem");
  if (!tovrin::eqNoCase(name, "System") && !small)
    font.setFamily(QString::fromUtf8(name.data(), static_cast<int>(name.size())));
  // An explicit size wins even for SmallSystem. At size 0, SmallSystem on a 10-point desktop font
  // gives 8.5 points.
  if (size > 0)
    font.setPointSizeF(size);
  else if (small)
    font.setPointSizeF(font.pointSizeF() * 0.85);
  font.setBold(bold);
  font.setItalic(italic);
  return font;
}

double Graphics::StringWidth(std::string_view text) const {
  return QFontMetricsF(font()).horizontalAdvance(
      QString::fromUtf8(text.data(), static_cast<int>(text.size())));
}

int Graphics::TextHeight() const { return qRound(QFontMetricsF(font()).height()); }

int Graphics::TextAscent() const { return qRound(QFontMetricsF(font()).ascent()); }

void Graphics::DrawString(std::string_view text, double x, double y, double wrapWidth) {
  const QFont drawFont = font();
  const QFontMetricsF metrics(drawFont);
  paint([&](QPainter& p) {
    p.setFont(drawFont);
    p.setPen(foreColor_);
    // y is the first line's baseline; each later line, wrapped or new paragraph, is one font
    // height lower.
    double baseline = y;
    for (const std::string& paragraph : tovrin::Split(text, "\r")) {
      QString line = QString::fromUtf8(paragraph.data(), static_cast<int>(paragraph.size()));
      // Without wrapping, each paragraph is one drawn line however long.
      if (wrapWidth <= 0) {
        p.drawText(QPointF(x, baseline), line);
        baseline += metrics.height();
        continue;
      }
      QTextLayout layout(line, drawFont);
      layout.beginLayout();
      for (QTextLine textLine = layout.createLine(); textLine.isValid();
           textLine = layout.createLine()) {
        // Only each line's character range is used; the text is drawn with drawText at x and the
        // running baseline, not through the layout.
        textLine.setLineWidth(wrapWidth);
        textLine.setPosition(QPointF(0, 0));
        p.drawText(QPointF(x, baseline), line.mid(textLine.textStart(), textLine.textLength()));
        baseline += metrics.height();
      }
      layout.endLayout();
    }
  });
}

void Graphics::DrawPicture(const Picture& picture, int x, int y) {
  DrawPicture(picture, x, y, picture.Width(), picture.Height(), 0, 0, picture.Width(),
              picture.Height());
}

void Graphics::DrawPicture(const Picture& picture, int x, int y, int destWidth, int destHeight,
                           int sourceX, int sourceY, int sourceWidth, int sourceHeight) {
  // A non-positive destination or source size draws nothing.
  if (destWidth <= 0 || destHeight <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return;
  const QImage image = picture.composed();
  paint([&](QPainter& p) {
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(x, y, destWidth, destHeight), image,
                QRectF(sourceX, sourceY, sourceWidth, sourceHeight));
  });
}

void Graphics::DrawLine(int x1, int y1, int x2, int y2) {
  paint([&](QPainter& p) {
    p.setPen(foreColor_);
    p.drawLine(x1, y1, x2, y2);
  });
}

void Graphics::DrawRect(int x, int y, int width, int height) {
  if (width <= 0 || height <= 0) return;
  paint([&](QPainter& p) {
    p.setPen(foreColor_);
    p.setBrush(Qt::NoBrush);
    // Shrinking by one makes a one-pixel outline cover exactly width by height pixels.
    p.drawRect(x, y, width - 1, height - 1);
  });
}

void Graphics::FillRect(int x, int y, int width, int height) {
  if (width <= 0 || height <= 0) return;
  paint([&](QPainter& p) { p.fillRect(x, y, width, height, foreColor_); });
}

void Graphics::FillOval(int x, int y, int width, int height) {
  if (width <= 0 || height <= 0) return;
  paint([&](QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    // No pen: an antialiased fill in the fore colour, without an outline.
    p.setPen(Qt::NoPen);
    p.setBrush(foreColor_);
    p.drawEllipse(x, y, width, height);
  });
}

void Graphics::ClearRect(int x, int y, int width, int height) {
  if (width <= 0 || height <= 0) return;
  // Always white, whatever the fore colour.
  paint([&](QPainter& p) { p.fillRect(x, y, width, height, Qt::white); });
}

}  // namespace fw
