// Whether the end-to-end waits see a window settle while a text field's
// cursor blinks in it, and still see every real change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/endtoend/ScreenPicture.h"

using endtoend::ScreenPicture;
using endtoend::ShowsTheSame;

namespace {

constexpr int kWidth = 40;
constexpr int kHeight = 12;
constexpr int kBytesPerPixel = 4;
// Rows padded past their pixels, as the screen may hand them out: a column is
// found from the row's length, not from the width.
constexpr int kBytesPerLine = kWidth * kBytesPerPixel + 8;

ScreenPicture grey() {
  return {std::string(kBytesPerLine * kHeight, '\x80'), kBytesPerLine, kBytesPerPixel};
}

// The picture with the pixels of the columns darkened from `top` to `bottom`.
ScreenPicture drawn(ScreenPicture picture, const std::vector<int>& columns, int top = 2,
                    int bottom = 10) {
  for (const int column : columns)
    for (int row = top; row < bottom; ++row)
      for (int byte = 0; byte < 3; ++byte)
        picture.pixels[row * kBytesPerLine + column * kBytesPerPixel + byte] = '\x10';
  return picture;
}

struct Case {
  const char* what;
  ScreenPicture after;
  bool same;
};

}  // namespace

TEST(ScreenPicture, ACursorBlinkingIsNoChangeAndEverythingElseIs) {
  ScreenPicture cut = grey();
  cut.pixels.resize(kBytesPerLine * (kHeight - 1));
  const Case cases[] = {
      {"the same pixels", grey(), true},
      {"a text cursor shown", drawn(grey(), {17}), true},
      {"a cursor two pixels wide", drawn(grey(), {17, 18}), true},
      {"a cursor in the first column", drawn(grey(), {0}), true},
      {"a cursor in the last column", drawn(grey(), {kWidth - 1}), true},
      {"a character typed", drawn(grey(), {17, 18, 19, 20}), false},
      {"the cursor moved on", drawn(grey(), {5, 17}), false},
      {"a line drawn across", drawn(grey(), {3, 4, 5, 6, 7, 8}, 6, 7), false},
      {"a smaller picture", cut, false},
      {"nothing shown", ScreenPicture{}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShowsTheSame(grey(), c.after), c.same) << c.what;
    EXPECT_EQ(ShowsTheSame(c.after, grey()), c.same) << c.what << ", the other way round";
  }
}
