// Image effects on the framework's pictures. Each returns a new picture
// (without a mask) made from the source's pixels; the source's mask is not
// looked at.
#pragma once

#include "framework/Picture.h"

namespace FlipEffect {

// Upside down: the top row becomes the bottom row.
fw::Picture ApplyVertical(const fw::Picture& source);

}  // namespace FlipEffect

namespace ScaleEffect {

// Exactly dstWidth x dstHeight (at least 1 x 1), resampled with bilinear filtering.
fw::Picture BilinearScale(const fw::Picture& source, int dstWidth, int dstHeight);

}  // namespace ScaleEffect
