/*
 * Decides whether two screen pictures show the same thing, tolerating a difference confined to a
 * band of columns no wider than a blinking text cursor.
 */
#include "tests/endtoend/ScreenPicture.h"

#include <algorithm>

namespace endtoend {

namespace {

// Qt draws a text cursor one pixel wide; one more for its smoothing.
constexpr int kTextCursorWidth = 2;

}  // namespace

bool ShowsTheSame(const ScreenPicture& a, const ScreenPicture& b) {
  if (a.pixels == b.pixels) return true;
  if (a.pixels.size() != b.pixels.size() || a.bytesPerLine != b.bytesPerLine ||
      a.bytesPerPixel != b.bytesPerPixel || a.bytesPerLine <= 0 || a.bytesPerPixel <= 0)
    return false;
  // Starts past every real column, so the first differing byte sets both bounds.
  int firstColumn = a.bytesPerLine;
  int lastColumn = -1;
  for (size_t at = 0; at < a.pixels.size(); ++at) {
    if (a.pixels[at] == b.pixels[at]) continue;
    // Taken from the byte's offset within its row, so padding is allowed for: with 168 bytes per
    // line and 4 per pixel, byte 72 of any row is column 18.
    const int column = static_cast<int>(at % static_cast<size_t>(a.bytesPerLine)) / a.bytesPerPixel;
    firstColumn = std::min(firstColumn, column);
    lastColumn = std::max(lastColumn, column);
    // Differences in all rows count together: columns 17 and 18 give 1 and pass, while 17 and 19
    // give 2 and fail.
    if (lastColumn - firstColumn >= kTextCursorWidth) return false;
  }
  return true;
}

}  // namespace endtoend
