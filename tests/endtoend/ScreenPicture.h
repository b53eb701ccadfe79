// The pixels of a part of a window as the screen shows them, and whether two
// such pictures show the same thing. A text field that has the keyboard
// blinks its cursor twice a second whatever the program does, so a
// difference that lies in a single line no wider than that cursor is no
// change: a wait for a window to settle would otherwise last as long as the
// blinking happens to fall between its looks.
#pragma once

#include <string>

namespace endtoend {

struct ScreenPicture {
  std::string pixels;     // row after row; empty when nothing was shown
  int bytesPerLine = 0;   // one row's bytes, padding included
  int bytesPerPixel = 0;

  bool empty() const { return pixels.empty(); }
};

// Whether the pictures show the same thing: equal, or different only in
// pixels that all lie within one column of a text cursor's width.
bool ShowsTheSame(const ScreenPicture& a, const ScreenPicture& b);

}  // namespace endtoend
