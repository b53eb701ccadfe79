#include "shared/PictureHelpers.h"

#include "base/MadeOnce.h"
#include "plugins/ImageEffects.h"

#include <tuple>

namespace gVarnholtGlobals1 {

namespace {

// Draws the whole of `source` stretched over (0, 0, width, height) of `target`.
void drawStretched(fw::Graphics target, const fw::Picture& source, int width, int height) {
  target.DrawPicture(source, 0, 0, width, height, 0, 0, source.Width(), source.Height());
}

// An icon at half the box's size and its reflection below it.
struct ReflectedIcon {
  fw::Picture icon;
  fw::Picture reflection;
};

ReflectedIcon composeReflectedIcon(const fw::Picture& image, const fw::Picture& mask,
                                   const fw::Picture* fade, int width, int height) {
  const int halfWidth = static_cast<int>(width / 2.0);
  const int halfHeight = static_cast<int>(height / 2.0);
  const int quarterHeight = static_cast<int>(height / 4.0);

  fw::Picture imageCopy(image.Width(), image.Height());
  imageCopy.graphics().DrawPicture(image, 0, 0);
  // The mask cut or padded (transparent) to the image's size.
  fw::Picture maskCopy(image.Width(), image.Height());
  maskCopy.graphics().DrawPicture(mask, 0, 0);

  ReflectedIcon made{fw::Picture(halfWidth, halfHeight), fw::Picture(halfWidth, quarterHeight)};
  made.icon.maskGraphics().DrawPicture(ScaleEffect::BilinearScale(maskCopy, halfWidth, halfHeight),
                                       0, 0);
  made.icon.graphics().DrawPicture(ScaleEffect::BilinearScale(imageCopy, halfWidth, halfHeight), 0,
                                   0);

  // The flipped icon mask, faded towards white (transparent) by the shade.
  fw::Picture shade(halfWidth, quarterHeight);
  if (fade) drawStretched(shade.maskGraphics(), *fade, halfWidth, quarterHeight);
  drawStretched(shade.graphics(), FlipEffect::ApplyVertical(maskCopy), halfWidth, quarterHeight);
  fw::Picture flat(halfWidth, quarterHeight);
  flat.graphics().DrawPicture(shade, 0, 0);

  made.reflection.maskGraphics().DrawPicture(flat, 0, 0);
  drawStretched(made.reflection.graphics(), FlipEffect::ApplyVertical(imageCopy), halfWidth,
                quarterHeight);
  return made;
}

// Composed once for each picture, mask and size, and drawn from then on: a
// device list draws every row's icon at each paint, and the scaling took most
// of a window's first paint. A picture changed since gets a new key
// (QImage::cacheKey changes with the pixels).
ReflectedIcon reflectedIcon(const fw::Picture& image, const fw::Picture& mask, int width,
                            int height) {
  using Key = std::tuple<qint64, qint64, qint64, qint64, qint64, int, int>;
  static MadeOnce<Key, ReflectedIcon> composed(64);  // far more than the icons one screen shows
  const fw::PicturePtr fade = fw::PictureStore::get("shadedmask");
  const Key key{image.pixels().cacheKey(), image.mask().cacheKey(), mask.pixels().cacheKey(),
                mask.mask().cacheKey(),    fade ? fade->pixels().cacheKey() : 0,
                width,                     height};
  return composed.get(key,
                      [&] { return composeReflectedIcon(image, mask, fade.get(), width, height); });
}

}  // namespace

fw::Picture Graphics_GetPicture(const fw::Picture& image, const fw::Picture& mask) {
  // Made once for each picture and mask, as reflectedIcon is.
  using Key = std::tuple<qint64, qint64, qint64, qint64>;
  static MadeOnce<Key, fw::Picture> made(64);
  const Key key{image.pixels().cacheKey(), image.mask().cacheKey(), mask.pixels().cacheKey(),
                mask.mask().cacheKey()};
  return made.get(key, [&] {
    fw::Picture picture(image.Width(), image.Height());
    picture.maskGraphics().DrawPicture(mask, 0, 0);
    picture.graphics().DrawPicture(image, 0, 0);
    return picture;
  });
}

void Graphics_DrawReflectedIcon(fw::Graphics* g, const fw::Picture* image, const fw::Picture* mask,
                                int left, int top, int width, int height) {
  if (!g || !image || !mask) return;
  const ReflectedIcon drawn = reflectedIcon(*image, *mask, width, height);
  g->DrawPicture(drawn.reflection, left, static_cast<int>(top + height / 2.0));
  g->DrawPicture(drawn.icon, left, top);
}

}  // namespace gVarnholtGlobals1
