/*
 * Draws every picture with QPainter on a blank white RGB32 image, which has no alpha channel, so
 * transparency travels as separate black-on-white masks. Each shape's outline comes from
 * silhouette, with coordinates given as fractions of the box so one shape serves every size. icon
 * fills that outline with a vertical gradient of the colour and strokes it before drawDetail adds
 * white marks, while mask fills the same outline in black. Bar pieces, tree connectors, tiles and
 * the fade are built from the same gradient and path helpers, and slide puts an icon together with
 * its mask over a gradient card.
 */
#include "Artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QTransform>
#include <QtMath>

namespace artwork {

QImage blank(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

namespace {

// A picture filled top to bottom with a gradient through the given stops.
QImage verticalGradient(QSize size, std::initializer_list<std::pair<qreal, QColor>> stops) {
  QImage image = blank(size);
  QPainter p(&image);
  // The gradient runs from y 0 to the image height, so each stop is a fraction of the height: 0.5
  // is the middle row.
  QLinearGradient gradient(0, 0, 0, size.height());
  for (const auto& [at, colour] : stops) gradient.setColorAt(at, colour);
  p.fillRect(image.rect(), gradient);
  return image;
}

// A closed outline through points given as fractions of the box.
QPainterPath polygon(qreal w, qreal h, std::initializer_list<QPointF> fractions) {
  QPolygonF points;
  // Each fraction is scaled by the box: (0.5, 0.08) in a 128 box lands at (64, 10.24).
  for (const QPointF& f : fractions) points << QPointF(f.x() * w, f.y() * h);
  QPainterPath path;
  path.addPolygon(points);
  path.closeSubpath();
  return path;
}

QPainterPath roundedBox(qreal x, qreal y, qreal w, qreal h, qreal r) {
  QPainterPath path;
  path.addRoundedRect(QRectF(x, y, w, h), r, r);
  return path;
}

// Detail lines drawn over a filled silhouette, in the box's own units.
void drawDetail(QPainter& p, Shape shape, qreal w, qreal h) {
  // The pen is w/40 wide but never under 1 pixel: 3.2 on a 128 icon, 1.2 on a 48 button.
  p.setPen(QPen(QColor(255, 255, 255, 200), qMax<qreal>(1.0, w / 40)));
  p.setBrush(Qt::NoBrush);
  switch (shape) {
    case Shape::Disk:
      p.drawLine(QPointF(w * 0.2, h * 0.62), QPointF(w * 0.8, h * 0.62));
      p.drawEllipse(QPointF(w * 0.78, h * 0.5), w * 0.03, w * 0.03);
      break;
    case Shape::Cd:
    case Shape::DiskImage:
      p.drawEllipse(QPointF(w / 2, h / 2), w * 0.12, h * 0.12);
      break;
    case Shape::Document:
    case Shape::Office:
      // Four text lines at heights 0.35, 0.47, 0.59 and 0.71 of the box, each from 0.3 to 0.7 of
      // its width.
      for (int i = 0; i < 4; ++i)
        p.drawLine(QPointF(w * 0.3, h * (0.35 + 0.12 * i)),
                   QPointF(w * 0.7, h * (0.35 + 0.12 * i)));
      break;
    case Shape::Warning:
      p.drawLine(QPointF(w / 2, h * 0.38), QPointF(w / 2, h * 0.68));
      p.drawEllipse(QPointF(w / 2, h * 0.78), w * 0.02, w * 0.02);
      break;
    case Shape::Information:
      // A lower-case "i": its dot and its stem.
      p.setPen(QPen(QColor(255, 255, 255, 230), w / 11, Qt::SolidLine, Qt::RoundCap));
      p.drawPoint(QPointF(w / 2, h * 0.3));
      p.drawLine(QPointF(w / 2, h * 0.46), QPointF(w / 2, h * 0.74));
      break;
    case Shape::Camera:
      p.drawEllipse(QPointF(w / 2, h * 0.55), w * 0.16, h * 0.16);
      break;
    case Shape::Movie:
      for (int i = 0; i < 5; ++i)
        p.drawRect(QRectF(w * (0.14 + 0.15 * i), h * 0.24, w * 0.08, h * 0.06));
      break;
    case Shape::Find:
      // The lens's glint and rim.
      p.drawArc(QRectF(w * 0.22, h * 0.22, w * 0.4, h * 0.4), 100 * 16, 70 * 16);
      p.drawEllipse(QRectF(w * 0.17, h * 0.17, w * 0.5, h * 0.5));
      break;
    case Shape::Undelete: {
      // A restore arrow: three quarters of a circle ending in an arrow head.
      p.setPen(QPen(QColor(255, 255, 255, 230), w / 14, Qt::SolidLine, Qt::RoundCap));
      const QRectF ring(w * 0.32, h * 0.36, w * 0.36, h * 0.36);
      // The arc starts at 120 degrees and sweeps 270 anticlockwise, so it leaves a quarter gap
      // near the top, where the arrow head at tip is drawn.
      p.drawArc(ring, 120 * 16, 270 * 16);
      const QPointF tip(w * 0.41, h * 0.37);
      p.setBrush(QColor(255, 255, 255, 230));
      p.setPen(Qt::NoPen);
      p.drawPolygon(
          QPolygonF({tip + QPointF(-w * 0.1, -h * 0.06), tip + QPointF(w * 0.08, -h * 0.1),
                     tip + QPointF(w * 0.02, h * 0.09)}));
      break;
    }
    case Shape::Program:
      p.drawLine(QPointF(w * 0.35, h * 0.5), QPointF(w * 0.5, h * 0.65));
      p.drawLine(QPointF(w * 0.5, h * 0.65), QPointF(w * 0.7, h * 0.35));
      break;
    // Folder, Music, AllFiles, Computer, Globe, Tick and Cross get no detail, only their filled
    // silhouette.
    default:
      break;
  }
}

}  // namespace

// Shapes built from overlapping pieces are passed through simplified(), which merges them into one
// outline, so the pen does not stroke the seams inside the fill.
QPainterPath silhouette(Shape shape, QSizeF size) {
  const qreal w = size.width(), h = size.height();
  QPainterPath path;
  switch (shape) {
    case Shape::Disk:
      return roundedBox(w * 0.08, h * 0.3, w * 0.84, h * 0.42, w * 0.08);
    case Shape::Cd:
    case Shape::DiskImage:
    case Shape::Globe:
      path.addEllipse(QRectF(w * 0.08, h * 0.08, w * 0.84, h * 0.84));
      return path;
    case Shape::Folder:
      path.addRoundedRect(QRectF(w * 0.08, h * 0.22, w * 0.36, h * 0.2), w * 0.04, w * 0.04);
      path.addRoundedRect(QRectF(w * 0.08, h * 0.3, w * 0.84, h * 0.52), w * 0.06, w * 0.06);
      return path.simplified();
    case Shape::Document:
    case Shape::Office:
    case Shape::AllFiles:
      return polygon(w, h, {{0.2, 0.08}, {0.62, 0.08}, {0.8, 0.26}, {0.8, 0.92}, {0.2, 0.92}});
    case Shape::Warning:
      return polygon(w, h, {{0.5, 0.08}, {0.94, 0.9}, {0.06, 0.9}});
    case Shape::Information:
      path.addEllipse(QRectF(w * 0.08, h * 0.08, w * 0.84, h * 0.84));
      return path;
    case Shape::Camera:
      path.addRoundedRect(QRectF(w * 0.08, h * 0.3, w * 0.84, h * 0.54), w * 0.08, w * 0.08);
      path.addRect(QRectF(w * 0.36, h * 0.2, w * 0.28, h * 0.12));
      return path.simplified();
    case Shape::Music:
      path.addEllipse(QRectF(w * 0.18, h * 0.62, w * 0.3, h * 0.24));
      path.addRect(QRectF(w * 0.4, h * 0.12, w * 0.08, h * 0.62));
      path.addRect(QRectF(w * 0.4, h * 0.12, w * 0.38, h * 0.1));
      return path.simplified();
    case Shape::Movie:
      return roundedBox(w * 0.08, h * 0.18, w * 0.84, h * 0.64, w * 0.04);
    case Shape::Undelete:
      return polygon(w, h, {{0.18, 0.06}, {0.62, 0.06}, {0.82, 0.26}, {0.82, 0.94}, {0.18, 0.94}});
    case Shape::Find: {
      // A lens and a handle at 45 degrees.
      path.addEllipse(QRectF(w * 0.1, h * 0.1, w * 0.64, h * 0.64));
      QPainterPath handle;
      // The handle is built at the origin and then rotated by -45 degrees before being moved to
      // (0.62w, 0.62h), so it runs from the lens's lower right down and to the right.
      handle.addRoundedRect(QRectF(-w * 0.07, 0, w * 0.14, h * 0.4), w * 0.05, w * 0.05);
      QTransform turn;
      turn.translate(w * 0.62, h * 0.62);
      turn.rotate(-45);
      path.addPath(turn.map(handle));
      return path.simplified();
    }
    case Shape::Program:
      return roundedBox(w * 0.1, h * 0.1, w * 0.8, h * 0.8, w * 0.2);
    case Shape::Computer:
      path.addRoundedRect(QRectF(w * 0.08, h * 0.12, w * 0.84, h * 0.56), w * 0.05, w * 0.05);
      path.addRect(QRectF(w * 0.3, h * 0.68, w * 0.4, h * 0.2));
      return path.simplified();
    case Shape::Tick:
      return polygon(
          w, h, {{0.1, 0.55}, {0.25, 0.4}, {0.42, 0.58}, {0.78, 0.12}, {0.92, 0.26}, {0.42, 0.88}});
    case Shape::Cross:
      // The cross is the union of two diagonal bars, giving a single outline with no stroke across
      // the middle.
      return polygon(w, h, {{0.2, 0.1}, {0.9, 0.8}, {0.8, 0.9}, {0.1, 0.2}})
          .united(polygon(w, h, {{0.8, 0.1}, {0.9, 0.2}, {0.2, 0.9}, {0.1, 0.8}}));
  }
  // Every enumerator returns inside the switch; only a value outside the enumerators reaches this
  // line, and it gets an empty path.
  return path;
}

// The fill runs from the colour lightened to 150% at the top to the colour darkened to 130% at the
// bottom; the outline pen is size/64 wide but never under 1 pixel, so 2 on a 128 icon.
QImage icon(Shape shape, QSize size, QColor colour) {
  QImage image = blank(size);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient gradient(0, 0, 0, size.height());
  gradient.setColorAt(0, colour.lighter(150));
  gradient.setColorAt(1, colour.darker(130));
  p.setPen(QPen(colour.darker(170), qMax(1.0, size.width() / 64.0)));
  p.setBrush(gradient);
  p.drawPath(silhouette(shape, size));
  drawDetail(p, shape, size.width(), size.height());
  return image;
}

QImage mask(Shape shape, QSize size) {
  QImage image = blank(size);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // The mask strokes with the same pen width as icon, so it also covers the icon's outline and not
  // only its fill.
  p.setPen(QPen(Qt::black, qMax(1.0, size.width() / 64.0)));
  p.setBrush(Qt::black);
  p.drawPath(silhouette(shape, size));
  return image;
}

QImage fade(QSize size) {
  return verticalGradient(size, {{0, QColor(120, 120, 120)}, {1, Qt::white}});
}

static QPainterPath barPath(BarPiece piece, QSizeF size) {
  // A radius of half the height gives fully round ends: 10 on the 20-high bar pieces.
  const qreal w = size.width(), h = size.height(), r = h / 2;
  QPainterPath path;
  switch (piece) {
    case BarPiece::Center:
      path.addRect(QRectF(0, 0, w, h));
      break;
    case BarPiece::Left:
      // The rounded box is made r wider than the piece and then clipped back to it, so only the
      // left end is rounded and the right edge stays square where it meets the centre piece.
      path.addRoundedRect(QRectF(0, 0, w + r, h), r, r);
      path = path.intersected([&] {
        QPainterPath clip;
        clip.addRect(QRectF(0, 0, w, h));
        return clip;
      }());
      break;
    case BarPiece::Right:
      // This mirrors the left cap: the box starts r before the piece, so only the right end stays
      // rounded.
      path.addRoundedRect(QRectF(-r, 0, w + r, h), r, r);
      path = path.intersected([&] {
        QPainterPath clip;
        clip.addRect(QRectF(0, 0, w, h));
        return clip;
      }());
      break;
  }
  return path;
}

QImage barColour(QSize size, QColor colour) {
  return verticalGradient(size, {{0, colour.lighter(140)}, {0.5, colour}, {1, colour.darker(120)}});
}

QImage barMask(BarPiece piece, QSize size) {
  QImage image = blank(size);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillPath(barPath(piece, size), Qt::black);
  return image;
}

QImage branch(Branch kind, QSize size, int branchY, bool asMask) {
  QImage image = blank(size);
  QPainter p(&image);
  const qreal x = size.width() / 2.0;
  // Flat caps keep each line ending exactly at its given end point instead of overrunning by half
  // the pen width.
  p.setPen(QPen(asMask ? Qt::black : QColor(150, 150, 150), 2, Qt::SolidLine, Qt::FlatCap));
  const qreal top = kind == Branch::Top ? branchY : 0;
  // The closing piece stops at branchY + 1, so the vertical line reaches the lower edge of the
  // 2-pixel horizontal branch and leaves no gap at the corner.
  const qreal bottom = kind == Branch::Bottom ? branchY + 1 : size.height();
  p.drawLine(QPointF(x, top), QPointF(x, bottom));
  // The top piece has no branch; middle and closing pieces run from the centre to the right edge.
  if (kind != Branch::Top) p.drawLine(QPointF(x, branchY), QPointF(size.width(), branchY));
  return image;
}

QImage tile(QSize size, QColor colour) {
  QImage image = verticalGradient(size, {{0, colour.lighter(115)}, {1, colour}});
  QPainter p(&image);
  p.setPen(colour.darker(120));
  // The rect is shrunk by one pixel so the 1-pixel border stays inside the image on the right and
  // bottom edges.
  p.drawRect(image.rect().adjusted(0, 0, -1, -1));
  return image;
}

QImage slide(QSize size, int step, QColor colour) {
  // A card with a soft backdrop: the step's picture large in the middle, and
  // below it the three steps (device, search, saved files) joined by arrows,
  // the current one in the page's colour.
  QImage image = verticalGradient(size, {{0, QColor(250, 251, 253)}, {1, QColor(228, 232, 238)}});
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal w = size.width(), h = size.height();
  p.setPen(QPen(QColor(200, 205, 214), 1));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 12, 12);

  const Shape shapes[] = {Shape::Disk, Shape::Find, Shape::Folder};
  // The step wraps round the three shapes: steps 0 to 2 pick disk, find and folder, and step 3
  // picks the disk again.
  const int current = step % 3;
  // The large picture takes 52% of the shorter side: on a 290 by 270 slide that is 140.4,
  // truncated to a 140-pixel icon.
  const qreal big = qMin(w, h) * 0.52;
  const QImage hero = icon(shapes[current], QSize(int(big), int(big)), colour);
  QImage heroMask = mask(shapes[current], hero.size());
  QImage heroAlpha = hero.convertToFormat(QImage::Format_ARGB32);
  // Each pixel keeps its colour and takes its alpha from the mask: alpha = 255 - grey, so black
  // mask pixels become opaque and white ones fully clear.
  for (int y = 0; y < heroAlpha.height(); ++y)
    for (int x = 0; x < heroAlpha.width(); ++x)
      heroAlpha.setPixel(
          x, y, (heroAlpha.pixel(x, y) & 0xFFFFFF) | ((255 - qGray(heroMask.pixel(x, y))) << 24));
  const QPointF heroAt((w - big) / 2, h * 0.08);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 28));
  // A faint ellipse just under the large picture acts as its shadow.
  p.drawEllipse(QPointF(w / 2, heroAt.y() + big * 0.95), big * 0.38, big * 0.06);
  p.drawImage(heroAt, heroAlpha);

  // The bottom row splits the width into three cells, each holding a shape 46% of the cell wide at
  // 74% of the height: on 290 wide, cells of about 96.7 and shapes of about 44.5.
  const qreal cell = w / 3.0, small = cell * 0.46, rowY = h * 0.74;
  for (int i = 0; i < 3; ++i) {
    const QColor c = i == current ? colour : QColor(188, 192, 200);
    QPainterPath path = silhouette(shapes[i], QSizeF(small, small));
    path.translate(cell * i + (cell - small) / 2, rowY);
    p.fillPath(path, c);
    if (i < 2) {
      const qreal x = cell * (i + 1), y = rowY + small / 2;
      p.setPen(QPen(QColor(150, 155, 165), 2, Qt::SolidLine, Qt::RoundCap));
      // Each arrow spans the boundary between two cells, and two short strokes 5 pixels above and
      // below the shaft make its head.
      p.drawLine(QPointF(x - cell * 0.12, y), QPointF(x + cell * 0.08, y));
      p.drawLine(QPointF(x + cell * 0.08, y), QPointF(x + cell * 0.02, y - 5));
      p.drawLine(QPointF(x + cell * 0.08, y), QPointF(x + cell * 0.02, y + 5));
      p.setPen(Qt::NoPen);
    }
  }
  return image;
}

}  // namespace artwork
