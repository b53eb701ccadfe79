// A virtual screen (Xvfb) of the test's own, guarded by a cookie that only
// the test and the account it names can read, and a user's hands on it:
// windows found by their titles, clicks at places in a window, typed text and
// keys (xdotool), the pixels of a part of a window and screenshots of the
// whole screen (read over the test's own connection to the screen, cheap
// enough for every look of a wait). Every wait polls with a bound; none is a
// fixed sleep.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "tests/endtoend/ScreenPicture.h"

struct _XDisplay;

namespace endtoend {

class VirtualDesktop {
 public:
  // `screenshots`: the folder the pictures go to (made if missing).
  // `cookieFolder`: where the screen's cookie file is written.
  VirtualDesktop(const std::string& cookieFolder, const std::string& screenshots);
  ~VirtualDesktop();
  VirtualDesktop(const VirtualDesktop&) = delete;
  VirtualDesktop& operator=(const VirtualDesktop&) = delete;

  // Empty when the screen runs; else why it does not.
  const std::string& failure() const { return failure_; }
  pid_t serverPid() const { return server_; }
  const std::string& display() const { return display_; }
  const std::string& cookieFile() const { return cookie_; }
  // Lets the account read the cookie.
  void shareCookieWith(uid_t uid, gid_t gid) const;

  // The id of the first shown window whose title matches `pattern` (a POSIX
  // extended regular expression), other than `except`, waited for; empty
  // when none came.
  std::string waitForWindow(const std::string& pattern,
                            std::chrono::milliseconds limit = std::chrono::seconds(30),
                            const std::string& except = "");
  // Whether a shown window's title matches now.
  bool hasWindow(const std::string& pattern);
  // Waits until no shown window's title matches; false when one still does.
  bool waitUntilGone(const std::string& pattern,
                     std::chrono::milliseconds limit = std::chrono::seconds(30));
  std::string windowTitle(const std::string& window);
  // The inside height of a shown window; 0 when it is not shown.
  int height(const std::string& window);
  // Waits until the window is no longer shown; false when it still is.
  bool waitUntilHidden(const std::string& window,
                       std::chrono::milliseconds limit = std::chrono::seconds(30));

  // A part of a window: x, y, width, height inside it.
  struct Area {
    int x, y, width, height;
  };
  // The area holds still: two pictures of it, a poll apart, show the same
  // (the program has finished drawing what it was doing there; a blinking
  // text cursor is no drawing, see ScreenPicture.h).
  bool waitUntilStill(const std::string& window, Area area,
                      std::chrono::milliseconds limit = std::chrono::seconds(60));
  // Whether the area's picture changes within the limit after `action` (more
  // than a text cursor's blinking).
  bool changesAfter(const std::string& window, Area area, const std::function<void()>& action,
                    std::chrono::milliseconds limit = std::chrono::seconds(10));

  void focus(const std::string& window);
  // Brings the window above the others (the screen has no window manager to do it).
  void raise(const std::string& window);
  // Clicks at (x, y) of the window's inside.
  void click(const std::string& window, int x, int y);
  void type(const std::string& text);
  // Presses keys by their X names ("Return", "ctrl+q", "Escape").
  void key(const std::string& keys);

  // Keeps a picture of the whole screen as NN-name.png; its path.
  std::string screenshot(const std::string& name);

  // What Ctrl+C in the window puts on the clipboard (a message box copies
  // its words, one line a line): the clipboard is taken from whoever held
  // it first, so that nothing copied before is read. Empty when the window
  // put nothing there within the limit.
  std::string copiedText(const std::string& window,
                         std::chrono::milliseconds limit = std::chrono::seconds(10));

 private:
  std::string xdotool(const std::vector<std::string>& arguments);
  // The area's pixels, cut to the window; empty when the window is not shown.
  ScreenPicture picture(const std::string& window, Area area);

  _XDisplay* connection_ = nullptr;
  std::string display_;
  std::string cookie_;
  std::string screenshots_;
  std::string failure_;
  pid_t server_ = -1;
  int shots_ = 0;
};

// Polls `done` every few milliseconds until it holds or `limit` has passed.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit);

}  // namespace endtoend
