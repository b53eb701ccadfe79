#include "ProgressArt.h"

#include "Artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace artwork {

namespace {

constexpr int kColumns = 24, kRows = 8;

// Where the map lies in the picture, and one block's cell.
struct MapLayout {
  QRectF area;
  qreal cellWidth, cellHeight;
  explicit MapLayout(QSize size)
      : area(size.width() * 0.05, size.height() * 0.14, size.width() * 0.9, size.height() * 0.72),
        cellWidth(area.width() / kColumns),
        cellHeight(area.height() / kRows) {}
  QRectF cell(int column, int row) const {
    return QRectF(area.left() + column * cellWidth + 1.5, area.top() + row * cellHeight + 1.5,
                  cellWidth - 3, cellHeight - 3);
  }
};

// What a read block turned out to hold: free space most often, else a found
// file of one of the categories, by a fixed scatter so every frame agrees.
QColor readBlockColour(int column, int row) {
  static const QColor kFound[] = {
      {80, 140, 210}, {60, 165, 95}, {225, 145, 50}, {200, 80, 150}, {180, 60, 60}};
  const unsigned hash = (static_cast<unsigned>(column * 7919 + row * 104729) * 2654435761u) >> 20;
  if (hash % 5 < 2) return QColor(205, 214, 224);
  return kFound[(hash / 5) % 5];
}

}  // namespace

QImage progressFrame(QSize size, int frame, int frames) {
  QImage image = blank(size);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const MapLayout map(size);

  QPainterPath panel;
  panel.addRoundedRect(map.area.adjusted(-6, -6, 6, 6), 8, 8);
  QLinearGradient shade(0, map.area.top(), 0, map.area.bottom());
  shade.setColorAt(0, QColor(246, 247, 249));
  shade.setColorAt(1, QColor(232, 235, 240));
  p.fillPath(panel, shade);
  p.setPen(QPen(QColor(200, 204, 212), 1));
  p.drawPath(panel);

  const int cells = kColumns * kRows;
  const int read = frames > 1 ? qRound(static_cast<qreal>(cells) * frame / (frames - 1)) : cells;
  p.setPen(Qt::NoPen);
  for (int column = 0; column < kColumns; ++column)
    for (int row = 0; row < kRows; ++row) {
      const bool done = column * kRows + row < read;
      const QColor colour = done ? readBlockColour(column, row) : QColor(222, 224, 228);
      const QRectF cell = map.cell(column, row);
      QLinearGradient gloss(cell.topLeft(), cell.bottomLeft());
      gloss.setColorAt(0, colour.lighter(done ? 118 : 104));
      gloss.setColorAt(1, colour);
      p.setBrush(gloss);
      p.drawRoundedRect(cell, 2.5, 2.5);
    }

  // The read head: a bar at the front of what has been read.
  if (read < cells) {
    const int column = read / kRows;
    const qreal x = map.area.left() + column * map.cellWidth + (read % kRows ? map.cellWidth : 0);
    p.setBrush(QColor(40, 110, 200));
    p.drawRoundedRect(QRectF(x - 2, map.area.top() - 10, 4, map.area.height() + 20), 2, 2);
    p.drawEllipse(QPointF(x, map.area.top() - 12), 5, 5);
  }
  return image;
}

QImage progressTintMask(QSize size, int step, int steps) {
  QImage image = blank(size);
  QPainter p(&image);
  const MapLayout map(size);
  const qreal bandWidth = map.area.width() / 4;
  const qreal travel = map.area.width() + bandWidth;
  const qreal centre = map.area.left() - bandWidth / 2 + travel * step / qMax(1, steps);
  QLinearGradient band(centre - bandWidth / 2, 0, centre + bandWidth / 2, 0);
  band.setColorAt(0, Qt::white);
  band.setColorAt(0.5, QColor(175, 175, 175));  // at most about a third of the tint comes through
  band.setColorAt(1, Qt::white);
  p.fillRect(map.area, band);
  return image;
}

}  // namespace artwork
