/*
 * Turns a picture into PNG bytes in memory and back; only the pixels travel, so a mask is lost.
 */
#include "plugins/PictureBytes.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

std::string PicturetoBinaryStringMBS(const fw::Picture& picture) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.pixels().save(&buffer, "PNG");
  return bytes.toStdString();
}

fw::PicturePtr BinaryStringtoPictureMBS(std::string_view bytes) {
  // Empty input returns nullptr before any decoding is tried.
  if (bytes.empty()) return nullptr;
  QImage image;
  if (!image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                          static_cast<int>(bytes.size()), "PNG"))
    return nullptr;
  return std::make_shared<fw::Picture>(image);
}
