// gVarnholtGlobals1: drawing the program's icons. An icon comes as a picture
// and a separate mask picture (grey level = opacity, black opaque).
#pragma once

#include "framework/Graphics.h"
#include "framework/Picture.h"

namespace gVarnholtGlobals1 {

// A new picture of the image's size holding the image, with the mask picture
// as its mask (cut off where it is larger than the image), so that it can be
// drawn and scaled as one.
fw::Picture Graphics_GetPicture(const fw::Picture& image, const fw::Picture& mask);

// Draws the icon at half the box's size with its top left corner at
// (left, top), and below it, at (left, top + height / 2), its reflection: the
// icon upside down, squeezed to a quarter of the box's height and fading out
// through the picture "shadedmask". Nothing is drawn when g, image or mask is
// missing.
void Graphics_DrawReflectedIcon(fw::Graphics* g, const fw::Picture* image, const fw::Picture* mask,
                                int left, int top, int width, int height);

}  // namespace gVarnholtGlobals1
