#include "tests/endtoend/VirtualDesktop.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <memory>
#include <random>
#include <sstream>
#include <thread>

#include <QImage>
#include <QString>

#include "platform/ProcessRunner.h"
#include "tests/endtoend/Processes.h"

// Last: Xlib's macros (None, Status, Bool) would clash with names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace fs = std::filesystem;

namespace endtoend {

namespace {

std::string cookieValue() {
  std::random_device random;
  std::ostringstream hex;
  for (int i = 0; i < 4; ++i) hex << std::hex << std::setw(8) << std::setfill('0') << random();
  return hex.str();
}

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// A window that goes while it is looked at is no failure of the test: the
// look finds nothing.
int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

// How long an area must keep its picture to count as still: long enough for
// the program to have taken up what it was drawing there (a dialog's name
// field ready for typing).
constexpr auto kStillFor = std::chrono::milliseconds(450);

}  // namespace

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

VirtualDesktop::VirtualDesktop(const std::string& cookieFolder, const std::string& screenshots)
    : cookie_(cookieFolder + "/screen.cookie"), screenshots_(screenshots) {
  fs::remove_all(screenshots_);
  fs::create_directories(screenshots_);
  const auto xvfb = platform::FindSystemProgram("Xvfb");
  const auto xauth = platform::FindSystemProgram("xauth");
  if (!xvfb || !xauth) {
    failure_ = "Xvfb and xauth are needed (packages xvfb, xauth)";
    return;
  }
  XSetErrorHandler(ignoreXErrors);
  // A free display number: no socket and no lock file for it. Another run may
  // take it between the look and the start; the next number is tried then.
  for (int number = 90; number < 190 && server_ < 0; ++number) {
    const std::string n = std::to_string(number);
    if (fs::exists("/tmp/.X11-unix/X" + n) || fs::exists("/tmp/.X" + n + "-lock")) continue;
    fs::remove(cookie_);
    if (platform::RunProgram(
            *xauth, {"-q", "-f", cookie_, "add", ":" + n, "MIT-MAGIC-COOKIE-1", cookieValue()})
            .exitCode != 0) {
      failure_ = "xauth cannot write the screen's cookie";
      return;
    }
    const pid_t server = Spawn(
        {{*xvfb, ":" + n, "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-auth", cookie_},
         {},
         cookieFolder + "/xvfb.log",
         "",
         std::nullopt});
    display_ = ":" + n;
    setenv("DISPLAY", display_.c_str(), 1);
    setenv("XAUTHORITY", cookie_.c_str(), 1);
    // The screen is up once the test's own connection to it opens. Held from
    // then on, it also keeps the server from resetting (and refusing
    // connections meanwhile) whenever its last other client goes.
    bool ended = false;
    const bool up = waitFor(
        [&] {
          if (WaitForExit(server, std::chrono::milliseconds(0))) return ended = true;
          connection_ = XOpenDisplay(display_.c_str());
          return connection_ != nullptr;
        },
        std::chrono::seconds(20));
    if (up && !ended) {
      server_ = server;
    } else {
      if (connection_) XCloseDisplay(connection_);
      connection_ = nullptr;
      if (!ended) Stop(server);
    }
  }
  if (server_ < 0) failure_ = "no virtual screen could be started (see xvfb.log)";
}

VirtualDesktop::~VirtualDesktop() {
  if (connection_) XCloseDisplay(connection_);
  Stop(server_);
}

void VirtualDesktop::shareCookieWith(uid_t uid, gid_t gid) const {
  if (chown(cookie_.c_str(), uid, gid) != 0)
    throw std::runtime_error("cannot hand the cookie to the account");
}

std::string VirtualDesktop::xdotool(const std::vector<std::string>& arguments) {
  return platform::RunProgram("/usr/bin/xdotool", arguments).output;
}

std::string VirtualDesktop::waitForWindow(const std::string& pattern,
                                          std::chrono::milliseconds limit,
                                          const std::string& except) {
  std::string window;
  waitFor(
      [&] {
        std::istringstream found(xdotool({"search", "--onlyvisible", "--name", pattern}));
        while (std::getline(found, window))
          if (window != except) return true;
        window.clear();
        return false;
      },
      limit);
  return window;
}

bool VirtualDesktop::hasWindow(const std::string& pattern) {
  return !xdotool({"search", "--onlyvisible", "--name", pattern}).empty();
}

bool VirtualDesktop::waitUntilGone(const std::string& pattern, std::chrono::milliseconds limit) {
  return waitFor([&] { return !hasWindow(pattern); }, limit);
}

bool VirtualDesktop::waitUntilHidden(const std::string& window, std::chrono::milliseconds limit) {
  return waitFor(
      [&] {
        std::istringstream shown(xdotool({"search", "--onlyvisible", "--name", "."}));
        for (std::string id; std::getline(shown, id);)
          if (id == window) return false;
        return true;
      },
      limit);
}

std::string VirtualDesktop::windowTitle(const std::string& window) {
  return firstLine(xdotool({"getwindowname", window}));
}

namespace {

struct ImageDeleter {
  void operator()(XImage* image) const { XDestroyImage(image); }
};
using Image = std::unique_ptr<XImage, ImageDeleter>;

// The pixels of the area of a shown window, cut to the window; none when the
// window is not shown.
Image grab(Display* connection, Window window, VirtualDesktop::Area area) {
  XWindowAttributes shown;
  if (!XGetWindowAttributes(connection, window, &shown) || shown.map_state != IsViewable)
    return nullptr;
  const int width = std::min(area.width, shown.width - area.x);
  const int height = std::min(area.height, shown.height - area.y);
  if (width <= 0 || height <= 0) return nullptr;
  return Image(XGetImage(connection, window, area.x, area.y, static_cast<unsigned>(width),
                         static_cast<unsigned>(height), AllPlanes, ZPixmap));
}

}  // namespace

int VirtualDesktop::height(const std::string& window) {
  XWindowAttributes shown;
  if (!XGetWindowAttributes(connection_, std::strtoul(window.c_str(), nullptr, 10), &shown) ||
      shown.map_state != IsViewable)
    return 0;
  return shown.height;
}

ScreenPicture VirtualDesktop::picture(const std::string& window, Area area) {
  const Image image = grab(connection_, std::strtoul(window.c_str(), nullptr, 10), area);
  if (!image) return {};
  return {std::string(image->data, static_cast<size_t>(image->bytes_per_line) *
                                       static_cast<size_t>(image->height)),
          image->bytes_per_line, image->bits_per_pixel / 8};
}

bool VirtualDesktop::waitUntilStill(const std::string& window, Area area,
                                    std::chrono::milliseconds limit) {
  ScreenPicture before = picture(window, area);
  return waitFor(
      [&] {
        std::this_thread::sleep_for(kStillFor);
        ScreenPicture now = picture(window, area);
        const bool still = !now.empty() && ShowsTheSame(now, before);
        before = std::move(now);
        return still;
      },
      limit);
}

bool VirtualDesktop::changesAfter(const std::string& window, Area area,
                                  const std::function<void()>& action,
                                  std::chrono::milliseconds limit) {
  const ScreenPicture before = picture(window, area);
  action();
  return waitFor([&] { return !ShowsTheSame(picture(window, area), before); }, limit);
}

void VirtualDesktop::focus(const std::string& window) {
  xdotool({"windowfocus", "--sync", window});
}

void VirtualDesktop::raise(const std::string& window) { xdotool({"windowraise", window}); }

void VirtualDesktop::click(const std::string& window, int x, int y) {
  // No --sync: it waits for the pointer to leave where it was, and where it
  // is there already (a button pressed twice) it gives up only after 15 s.
  // The move and the press go over one connection, so the screen takes them
  // in that order.
  xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "1"});
}

void VirtualDesktop::type(const std::string& text) { xdotool({"type", "--delay", "20", text}); }

void VirtualDesktop::key(const std::string& keys) { xdotool({"key", "--delay", "40", keys}); }

std::string VirtualDesktop::screenshot(const std::string& name) {
  const std::string number = std::to_string(++shots_);
  const std::string file = screenshots_ + "/" + std::string(number.size() < 2 ? 1 : 0, '0') +
                           number + "-" + name + ".png";
  // The screen's 24-bit pixels come four bytes each, as the image takes them.
  const Image screen = grab(connection_, DefaultRootWindow(connection_), {0, 0, 1 << 15, 1 << 15});
  if (screen)
    QImage(reinterpret_cast<const uchar*>(screen->data), screen->width, screen->height,
           screen->bytes_per_line, QImage::Format_RGB32)
        .save(QString::fromStdString(file), "PNG");
  return file;
}

std::string VirtualDesktop::copiedText(const std::string& window,
                                       std::chrono::milliseconds limit) {
  Display* x = connection_;
  const Window reader = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
  const Atom clipboard = XInternAtom(x, "CLIPBOARD", False);
  const Atom utf8 = XInternAtom(x, "UTF8_STRING", False);
  const Atom into = XInternAtom(x, "TOVRIN_COPIED", False);
  XSetSelectionOwner(x, clipboard, reader, CurrentTime);
  XSync(x, False);
  focus(window);
  key("ctrl+c");
  std::string text;
  waitFor(
      [&] {
        if (XGetSelectionOwner(x, clipboard) == reader) return false;
        // The holder answers by writing the text into a property of ours.
        XConvertSelection(x, clipboard, utf8, into, reader, CurrentTime);
        XFlush(x);
        XEvent answer;
        if (!waitFor([&] { return XCheckTypedWindowEvent(x, reader, SelectionNotify, &answer); },
                     std::chrono::seconds(2)) ||
            answer.xselection.property == None)
          return false;
        Atom type;
        int format;
        unsigned long items, after;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(x, reader, into, 0, 1 << 20, True, AnyPropertyType, &type, &format,
                               &items, &after, &data) == Success &&
            data) {
          text.assign(reinterpret_cast<const char*>(data), items);
          XFree(data);
        }
        return true;
      },
      limit);
  XDestroyWindow(x, reader);
  XSync(x, False);
  return text;
}

}  // namespace endtoend
