/*
 * Keeps a picture's pixels in RGB32, builds its mask lazily, and composes the two into an ARGB32
 * image whose alpha comes from the mask. The composition is cached against the QImage cache keys
 * of both images under one process-wide mutex. PictureStore caches loaded pictures by name in a
 * static hash until the folder changes or forgetAll is called.
 */
#include "framework/Picture.h"

#include "framework/Graphics.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <mutex>

namespace fw {

Picture::Picture(int width, int height)
    : pixels_(qMax(1, width), qMax(1, height), QImage::Format_RGB32) {
  pixels_.fill(Qt::white);
}

Picture::Picture(QImage pixels) : pixels_(pixels.convertToFormat(QImage::Format_RGB32)) {}

QImage& Picture::Mask() {
  if (mask_.isNull()) {
    mask_ = QImage(pixels_.size(), QImage::Format_RGB32);
    mask_.fill(Qt::white);
  }
  return mask_;
}

Graphics Picture::graphics() { return Graphics(&pixels_); }

Graphics Picture::maskGraphics() { return Graphics(&Mask()); }

namespace {

// Pictures may be drawn from more than one thread.
std::mutex& composedMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

QImage Picture::composed() const {
  const qint64 pixelsKey = pixels_.cacheKey(), maskKey = mask_.cacheKey();
  {
    const std::lock_guard<std::mutex> lock(composedMutex());
    if (!composed_.image.isNull() && composed_.pixelsKey == pixelsKey &&
        composed_.maskKey == maskKey)
      return composed_.image;
  }
  // Composing runs outside the lock; two threads that miss the cache at once both compose, and the
  // later store wins.
  QImage out = pixels_.convertToFormat(QImage::Format_ARGB32);
  if (!mask_.isNull()) {
    for (int y = 0; y < out.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
      const auto* maskRow = reinterpret_cast<const QRgb*>(mask_.constScanLine(y));
      for (int x = 0; x < out.width(); ++x) {
        // Opacity is 255 minus the mask's grey: a black mask pixel gives 255, a white one 0;
        // pixels outside a smaller mask are transparent.
        const int opacity = x < mask_.width() && y < mask_.height() ? 255 - qGray(maskRow[x]) : 0;
        row[x] = qRgba(qRed(row[x]), qGreen(row[x]), qBlue(row[x]), opacity);
      }
    }
  }
  const std::lock_guard<std::mutex> lock(composedMutex());
  composed_ = {pixelsKey, maskKey, out};
  return out;
}

namespace {

QString& pictureFolder() {
  static QString folder;
  return folder;
}

QHash<QString, PicturePtr>& loadedPictures() {
  static QHash<QString, PicturePtr> pictures;
  return pictures;
}

}  // namespace

void PictureStore::setFolder(const QString& folder) {
  pictureFolder() = folder;
  loadedPictures().clear();
}

QString PictureStore::folder() {
  if (pictureFolder().isEmpty())
    return QDir(QCoreApplication::applicationDirPath() + "/../Resources").absolutePath();
  return pictureFolder();
}

PicturePtr PictureStore::get(const QString& name) {
  auto found = loadedPictures().constFind(name);
  if (found != loadedPictures().constEnd()) return *found;
  // The cache key is the name as given, so "logo" and "logo.jpg" are loaded and kept separately.
  const QString file = QFileInfo(name).suffix().isEmpty() ? name + ".jpg" : name;
  QImage image(QDir(folder()).filePath(file));
  if (image.isNull()) return nullptr;
  auto picture = std::make_shared<Picture>(image);
  loadedPictures().insert(name, picture);
  return picture;
}

void PictureStore::forgetAll() { loadedPictures().clear(); }

}  // namespace fw
