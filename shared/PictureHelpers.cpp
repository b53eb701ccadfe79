#include "shared/PictureHelpers.h"

#include "plugins/ImageEffects.h"

namespace gVarnholtGlobals1 {

namespace {

// Draws the whole of `source` stretched over (0, 0, width, height) of `target`.
void drawStretched(fw::Graphics target, const fw::Picture& source, int width, int height) {
  target.DrawPicture(source, 0, 0, width, height, 0, 0, source.Width(), source.Height());
}

}  // namespace

fw::Picture Graphics_GetPicture(const fw::Picture& image, const fw::Picture& mask) {
  fw::Picture picture(image.Width(), image.Height());
  picture.maskGraphics().DrawPicture(mask, 0, 0);
  picture.graphics().DrawPicture(image, 0, 0);
  return picture;
}

void Graphics_DrawReflectedIcon(fw::Graphics* g, const fw::Picture* image, const fw::Picture* mask,
                                int left, int top, int width, int height) {
  if (!g || !image || !mask) return;
  const int halfWidth = static_cast<int>(width / 2.0);
  const int halfHeight = static_cast<int>(height / 2.0);
  const int quarterHeight = static_cast<int>(height / 4.0);

  fw::Picture imageCopy(image->Width(), image->Height());
  imageCopy.graphics().DrawPicture(*image, 0, 0);
  // The mask cut or padded (transparent) to the image's size.
  fw::Picture maskCopy(image->Width(), image->Height());
  maskCopy.graphics().DrawPicture(*mask, 0, 0);

  fw::Picture icon(halfWidth, halfHeight);
  icon.maskGraphics().DrawPicture(ScaleEffect::BilinearScale(maskCopy, halfWidth, halfHeight), 0,
                                  0);
  icon.graphics().DrawPicture(ScaleEffect::BilinearScale(imageCopy, halfWidth, halfHeight), 0, 0);

  // The flipped icon mask, faded towards white (transparent) by the shade.
  fw::Picture shade(halfWidth, quarterHeight);
  if (const fw::PicturePtr fade = fw::PictureStore::get("shadedmask"))
    drawStretched(shade.maskGraphics(), *fade, halfWidth, quarterHeight);
  drawStretched(shade.graphics(), FlipEffect::ApplyVertical(maskCopy), halfWidth, quarterHeight);
  fw::Picture flat(halfWidth, quarterHeight);
  flat.graphics().DrawPicture(shade, 0, 0);

  fw::Picture reflection(halfWidth, quarterHeight);
  reflection.maskGraphics().DrawPicture(flat, 0, 0);
  drawStretched(reflection.graphics(), FlipEffect::ApplyVertical(imageCopy), halfWidth,
                quarterHeight);

  g->DrawPicture(reflection, left, static_cast<int>(top + height / 2.0));
  g->DrawPicture(icon, left, top);
}

}  // namespace gVarnholtGlobals1
