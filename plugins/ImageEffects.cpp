/*
 * Flips a picture upside down by copying its rows in reverse order, and resizes one with bilinear
 * filtering over 32-bit RGB rows; each result is a new QImage wrapped in a new picture.
 */
#include "plugins/ImageEffects.h"

#include <algorithm>
#include <cmath>

namespace FlipEffect {

fw::Picture ApplyVertical(const fw::Picture& source) {
  const QImage& pixels = source.pixels();
  QImage flipped(pixels.size(), QImage::Format_RGB32);
  // Copying no more than the shorter of the two rows keeps each copy inside both images.
  const qsizetype rowBytes = std::min(pixels.bytesPerLine(), flipped.bytesPerLine());
  for (int y = 0; y < pixels.height(); ++y)
    std::copy_n(pixels.constScanLine(pixels.height() - 1 - y), rowBytes, flipped.scanLine(y));
  return fw::Picture(flipped);
}

}  // namespace FlipEffect

namespace ScaleEffect {

namespace {

// The source coordinate that the centre of destination pixel `i` falls on,
// kept inside the source.
double sourceCoordinate(int i, int destination, int source) {
  // Maps pixel centres: scaling 4 source pixels to 2 gives 0.5 and 2.5, each midway between two
  // source pixels.
  const double at = (i + 0.5) * source / destination - 0.5;
  return std::clamp(at, 0.0, static_cast<double>(source - 1));
}

int blend(int a, int b, double t) { return static_cast<int>(std::lround(a + (b - a) * t)); }

QRgb mix(QRgb a, QRgb b, double t) {
  return qRgb(blend(qRed(a), qRed(b), t), blend(qGreen(a), qGreen(b), t),
              blend(qBlue(a), qBlue(b), t));
}

}  // namespace

fw::Picture BilinearScale(const fw::Picture& source, int dstWidth, int dstHeight) {
  const QImage pixels = source.pixels().convertToFormat(QImage::Format_RGB32);
  // A zero or negative size still gives a 1 x 1 picture.
  QImage scaled(std::max(1, dstWidth), std::max(1, dstHeight), QImage::Format_RGB32);
  for (int y = 0; y < scaled.height(); ++y) {
    const double sy = sourceCoordinate(y, scaled.height(), pixels.height());
    // On the last row y1 equals y0, so the edge blends with itself.
    const int y0 = static_cast<int>(sy), y1 = std::min(y0 + 1, pixels.height() - 1);
    const auto* top = reinterpret_cast<const QRgb*>(pixels.constScanLine(y0));
    const auto* bottom = reinterpret_cast<const QRgb*>(pixels.constScanLine(y1));
    auto* row = reinterpret_cast<QRgb*>(scaled.scanLine(y));
    for (int x = 0; x < scaled.width(); ++x) {
      const double sx = sourceCoordinate(x, scaled.width(), pixels.width());
      const int x0 = static_cast<int>(sx), x1 = std::min(x0 + 1, pixels.width() - 1);
      // Blends each row across x by the fraction of sx, then blends the two results by the
      // fraction of sy; qRgb makes every result pixel opaque.
      row[x] = mix(mix(top[x0], top[x1], sx - x0), mix(bottom[x0], bottom[x1], sx - x0), sy - y0);
    }
  }
  return fw::Picture(scaled);
}

}  // namespace ScaleEffect
