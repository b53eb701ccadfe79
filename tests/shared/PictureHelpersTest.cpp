/*
 * Checks the picture helpers and image effects by drawing into off-screen pictures and reading
 * back the pixels. Small builders make solid and two-tone pictures, and paintedArea finds where
 * anything non-white landed, so a test can check both colour and placement. For each
 * reflected-icon test the fixture points the picture store at the bundled resources and clears it
 * afterwards. Each draw puts the image through a mask at half the box size and adds a fading
 * mirrored strip below it. Further tests cover composing an image with a mask, vertical flipping
 * and bilinear scaling.
 */
#include "framework/Picture.h"
#include "plugins/ImageEffects.h"
#include "shared/PictureHelpers.h"
#include "tests/shared/BundleResources.h"

#include <QColor>
#include <gtest/gtest.h>

namespace {

// Fills every pixel with one colour. The tests treat white as the untouched background, so this is
// how a test paints anything it can later find.
fw::Picture solid(int width, int height, QColor colour) {
  fw::Picture picture(width, height);
  picture.pixels().fill(colour);
  return picture;
}

// An icon whose top half is blue and bottom half red, fully opaque.
fw::Picture twoTone(int size) {
  fw::Picture picture = solid(size, size, Qt::blue);
  // The red part is half as tall and is drawn from the middle row down. For size 8, rows 0 to 3
  // stay blue and rows 4 to 7 turn red.
  fw::Picture red = solid(size, size / 2, Qt::red);
  picture.graphics().DrawPicture(red, 0, size / 2);
  return picture;
}

// Compares through QColor(QRgb), which keeps only red, green and blue, so the alpha of the sample
// does not matter.
bool isWhite(QRgb pixel) { return QColor(pixel) == QColor(Qt::white); }

// The bounding box of everything that is not white.
QRect paintedArea(const QImage& image) {
  // Starts as a null QRect, and uniting it with each non-white 1×1 cell grows it. It stays null
  // when nothing was painted, which the missing-argument test relies on.
  QRect area;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (!isWhite(image.pixel(x, y))) area |= QRect(x, y, 1, 1);
  return area;
}

class ReflectedIconTest : public ::testing::Test {
 protected:
  void SetUp() override { fw::PictureStore::setFolder(kResources); }
  void TearDown() override { fw::PictureStore::setFolder({}); }
  // A fresh target with no drawing, so every pixel is expected to read as white.
  fw::Picture target{200, 200};
};

TEST_F(ReflectedIconTest, BoxesPaintHalfSizeIconsWithQuarterHeightReflectionsBelow) {
  // Each row gives the box passed in and where the icon and reflection must land. A 128 box at
  // (8,8) gives a 64×64 icon at (8,8) and a 64×32 reflection directly below it at y = 8+64 = 72.
  const struct {
    int left, top, size;
    QRect icon, reflection;
  } boxes[] = {
      {8, 8, 128, {8, 8, 64, 64}, {8, 72, 64, 32}},
      {5, 5, 128, {5, 5, 64, 64}, {5, 69, 64, 32}},
      {28, 4, 64, {28, 4, 32, 32}, {28, 36, 32, 16}},
  };
  // An all-black mask the size of the image keeps the whole icon opaque.
  const fw::Picture black = solid(128, 128, Qt::black);
  for (const auto& box : boxes) {
    fw::Picture canvas(200, 200);
    fw::Graphics g = canvas.graphics();
    const fw::Picture image = twoTone(128);
    gVarnholtGlobals1::Graphics_DrawReflectedIcon(&g, &image, &black, box.left, box.top, box.size,
                                                  box.size);
    const QImage& out = canvas.pixels();
    // Nothing may be painted outside the icon and reflection rectangles taken together.
    EXPECT_TRUE(box.icon.united(box.reflection).contains(paintedArea(out)))
        << box.left << "," << box.top;
    EXPECT_EQ(QColor(out.pixel(box.icon.left() + 2, box.icon.top() + 2)), QColor(Qt::blue))
        << "icon's top";
    EXPECT_EQ(QColor(out.pixel(box.icon.left() + 2, box.icon.bottom() - 2)), QColor(Qt::red))
        << "icon's bottom";
    // The top row of the reflection mirrors the icon's bottom row, which is red, so red must
    // dominate there.
    const QColor reflectionTop(out.pixel(box.reflection.left() + 2, box.reflection.top()));
    EXPECT_GT(reflectionTop.red(), 100) << "the reflection starts with the icon's bottom row";
    EXPECT_LT(reflectionTop.blue(), reflectionTop.red());
    const QColor reflectionBottom(out.pixel(box.reflection.left() + 2, box.reflection.bottom()));
    EXPECT_GT(reflectionBottom.lightness(), reflectionTop.lightness())
        << "the reflection fades towards the bottom";
    // Green is zero in both icon colours, so a high green value means the white canvas shows
    // through the faded reflection.
    EXPECT_GT(reflectionBottom.green(), 200) << "nearly transparent at its bottom edge";
  }
}

TEST_F(ReflectedIconTest, AMissingPictureOrGraphicsPaintsNothing) {
  fw::Graphics g = target.graphics();
  const fw::Picture image = solid(64, 64, Qt::red);
  // Each of these calls lacks one argument (the mask, the image, or the graphics), and none of
  // them may draw anything.
  gVarnholtGlobals1::Graphics_DrawReflectedIcon(&g, &image, nullptr, 8, 8, 128, 128);
  gVarnholtGlobals1::Graphics_DrawReflectedIcon(&g, nullptr, &image, 8, 8, 128, 128);
  gVarnholtGlobals1::Graphics_DrawReflectedIcon(nullptr, &image, &image, 8, 8, 128, 128);
  EXPECT_TRUE(paintedArea(target.pixels()).isNull());
}

TEST_F(ReflectedIconTest, AMaskSmallerThanTheImageLeavesTheRestTransparent) {
  fw::Graphics g = target.graphics();
  const fw::Picture image = solid(64, 64, Qt::red);
  // The mask covers only columns 0 to 31 of the 64-pixel image. Column 8 is inside the masked part
  // and is painted; column 56 is outside it and stays white.
  const fw::Picture leftHalf = solid(32, 64, Qt::black);
  gVarnholtGlobals1::Graphics_DrawReflectedIcon(&g, &image, &leftHalf, 0, 0, 128, 128);
  EXPECT_EQ(QColor(target.pixels().pixel(8, 30)), QColor(Qt::red));
  EXPECT_TRUE(isWhite(target.pixels().pixel(56, 30)));
}

// Icons are composed once and drawn again from then on; a picture whose
// pixels or mask changed since is drawn as it is now.
TEST_F(ReflectedIconTest, APictureChangedSinceItWasDrawnIsDrawnAsItIsNow) {
  fw::Picture image = solid(64, 64, Qt::red);
  fw::Picture mask = solid(64, 64, Qt::black);
  // Uses a fresh canvas on each call so only the latest drawing is sampled. (32,32) is the centre
  // of the 64-pixel icon drawn for the 128 box.
  const auto drawnCentre = [&] {
    fw::Picture canvas(200, 200);
    fw::Graphics g = canvas.graphics();
    gVarnholtGlobals1::Graphics_DrawReflectedIcon(&g, &image, &mask, 0, 0, 128, 128);
    return QColor(canvas.pixels().pixel(32, 32));
  };
  EXPECT_EQ(drawnCentre(), QColor(Qt::red));
  EXPECT_EQ(drawnCentre(), QColor(Qt::red)) << "drawn again alike";
  // Changing the pixels in place must make the next draw use them rather than the result composed
  // for the earlier call.
  image.pixels().fill(Qt::blue);
  EXPECT_EQ(drawnCentre(), QColor(Qt::blue)) << "new pixels";
  mask.pixels().fill(Qt::white);
  EXPECT_EQ(drawnCentre(), QColor(Qt::white)) << "a new mask: now transparent";
}

TEST(PictureHelpers, GetPictureTakesTheImageSizeAndItsMask) {
  const fw::Picture image = solid(40, 20, Qt::green);
  // The mask is larger than the image and opaque only in its left 10 columns. The result keeps the
  // image's 40×20 size, so x 5 is opaque and x 30 is transparent.
  fw::Picture mask = solid(60, 60, Qt::white);
  fw::Picture opaque = solid(10, 20, Qt::black);
  mask.graphics().DrawPicture(opaque, 0, 0);
  const fw::Picture picture = gVarnholtGlobals1::Graphics_GetPicture(image, mask);
  EXPECT_EQ(picture.Width(), 40);
  EXPECT_EQ(picture.Height(), 20);
  const QImage composed = picture.composed();
  EXPECT_EQ(qAlpha(composed.pixel(5, 5)), 255);
  EXPECT_EQ(qAlpha(composed.pixel(30, 5)), 0);
  EXPECT_EQ(qGreen(composed.pixel(5, 5)), 255);
}

TEST(ImageEffects, FlipTurnsRowsOverAndScaleHitsTheExactSize) {
  // Flipping turns the rows over, so the top row becomes red and row 7 becomes blue.
  const fw::Picture flipped = FlipEffect::ApplyVertical(twoTone(8));
  EXPECT_EQ(QColor(flipped.pixels().pixel(0, 0)), QColor(Qt::red));
  EXPECT_EQ(QColor(flipped.pixels().pixel(0, 7)), QColor(Qt::blue));

  const fw::Picture scaled = ScaleEffect::BilinearScale(twoTone(128), 64, 32);
  EXPECT_EQ(scaled.Width(), 64);
  EXPECT_EQ(scaled.Height(), 32);
  EXPECT_EQ(QColor(scaled.pixels().pixel(0, 0)), QColor(Qt::blue));
  EXPECT_EQ(QColor(scaled.pixels().pixel(63, 31)), QColor(Qt::red));

  // Between two source pixels the result lies between their values.
  fw::Picture ramp(2, 1);
  ramp.pixels().setPixel(0, 0, qRgb(0, 0, 0));
  ramp.pixels().setPixel(1, 0, qRgb(200, 200, 200));
  // Scaling 2 source pixels to 4 places output pixel 1 between black and grey. The expected red
  // value is a quarter of the way, 200/4 = 50.
  const QRgb middle = ScaleEffect::BilinearScale(ramp, 4, 1).pixels().pixel(1, 0);
  EXPECT_EQ(qRed(middle), 50);
}

}  // namespace
