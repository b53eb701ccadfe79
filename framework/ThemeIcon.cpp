/*
 * Looks up freedesktop theme icons at a given size, and splits an icon's transparency into the
 * program's pixel picture and mask picture.
 */
#include "framework/ThemeIcon.h"

#include <QIcon>
#include <QPainter>

namespace fw {

namespace {

void prepareThemeLookup() {
  static bool prepared = false;
  // The search path and theme names are set only on the first lookup and are kept for the rest of
  // the run.
  if (prepared) return;
  prepared = true;
  QStringList paths = QIcon::themeSearchPaths();
  if (!paths.contains("/usr/share/icons")) QIcon::setThemeSearchPaths(paths << "/usr/share/icons");
  // The offscreen and minimal platforms, and bare X servers, name no theme
  // (or only the unthemed "hicolor").
  if (QIcon::themeName().isEmpty() || QIcon::themeName() == "hicolor")
    QIcon::setThemeName("Adwaita");
  if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == "hicolor")
    QIcon::setFallbackThemeName("Adwaita");
}

}  // namespace

std::optional<QImage> ThemeIcon(const QStringList& names, int size) {
  prepareThemeLookup();
  for (const QString& name : names) {
    if (name.isEmpty() || !QIcon::hasThemeIcon(name)) continue;
    QImage image =
        QIcon::fromTheme(name).pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) continue;
    // A pixmap of another size is rescaled keeping its aspect ratio, so a non-square icon stays
    // non-square.
    if (image.size() != QSize(size, size))
      image = image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
  }
  return std::nullopt;
}

PicturePtr IconPixels(const QImage& icon) {
  QImage pixels(icon.size(), QImage::Format_RGB32);
  pixels.fill(Qt::white);
  // Drawing over white blends partly transparent pixels with white.
  QPainter(&pixels).drawImage(0, 0, icon);
  return std::make_shared<Picture>(pixels);
}

PicturePtr IconMask(const QImage& icon) {
  QImage mask(icon.size(), QImage::Format_RGB32);
  for (int y = 0; y < icon.height(); ++y)
    for (int x = 0; x < icon.width(); ++x) {
      // Opacity becomes darkness: alpha 255 gives black, alpha 0 gives white, and alpha 64 gives
      // grey 191.
      const int grey = 255 - qAlpha(icon.pixel(x, y));
      mask.setPixel(x, y, qRgb(grey, grey, grey));
    }
  return std::make_shared<Picture>(mask);
}

}  // namespace fw
