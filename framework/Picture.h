// Pictures with an optional mask, as the program draws them.
//
// A picture's pixels and its mask are two images of the same size. The mask's
// grey level is the opacity of the pixel at the same place: black opaque,
// white transparent. A new picture, and a new mask, start white; so a new
// mask starts fully transparent.
#pragma once

#include <QImage>
#include <QString>

#include <memory>

namespace fw {

class Graphics;

class Picture {
 public:
  Picture(int width, int height);
  explicit Picture(QImage pixels);

  int Width() const { return pixels_.width(); }
  int Height() const { return pixels_.height(); }

  // Drawing surfaces for the pixels and for the mask. The mask is created
  // (white) on first use, as the framework's Mask(True) does.
  Graphics graphics();
  Graphics maskGraphics();
  bool HasMask() const { return !mask_.isNull(); }

  const QImage& pixels() const { return pixels_; }
  QImage& pixels() { return pixels_; }
  const QImage& mask() const { return mask_; }
  QImage& Mask();  // creates it when missing

  // The picture with its mask applied as alpha, ready to draw. Kept until
  // the pixels or the mask change (a picture is drawn at every paint).
  QImage composed() const;

 private:
  QImage pixels_;
  QImage mask_;
  // The last composition, with the QImage::cacheKey of the pixels and of the
  // mask it was made from: any change to either gives it a new key.
  struct Composed {
    qint64 pixelsKey = 0;
    qint64 maskKey = 0;
    QImage image;
  };
  mutable Composed composed_;
};

using PicturePtr = std::shared_ptr<Picture>;

// The program's own pictures: image files in the Resources folder, named
// after the picture, each loaded on first use and kept for the rest of the
// run. A picture that cannot be read gives nullptr and is looked for again at
// its next use.
class PictureStore {
 public:
  // The folder the pictures come from; by default the Resources folder of
  // the bundle the program runs from.
  static void setFolder(const QString& folder);
  static QString folder();
  // `name` without extension loads "<name>.jpg"; a name with an extension
  // ("progressimage00.tif") is taken as it is.
  static PicturePtr get(const QString& name);
  static void forgetAll();
};

}  // namespace fw
