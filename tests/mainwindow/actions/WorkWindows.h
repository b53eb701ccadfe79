// What the action and quit tests share: finding the work windows a press
// opened, a work window that refuses to close, and a main window on the
// screen whose lists the test fills.
#pragma once

#include <QApplication>
#include <QPointer>

#include <string>
#include <vector>

#include "framework/Window.h"
#include "quickrecovery/PellmarUndeleteWindow.h"
#include "explore/PellmarWindow.h"
#include "tests/mainwindow/WindowFixture.h"

// Every visible window of class W.
template <class W>
std::vector<W*> VisibleWindowsOf() {
  std::vector<W*> windows;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* window = dynamic_cast<W*>(widget); window && window->isVisible())
      windows.push_back(window);
  return windows;
}

// A work window on the screen and the device it was opened for.
struct OpenWorkWindow {
  QWidget* window;
  std::string device;
};

// Every visible work window of class W: PellmarUndeleteWindow (Recover,
// Salvage) or explore::PellmarWindow (Expert).
inline const std::string& DeviceOf(const PellmarUndeleteWindow& window) { return window.thedevice; }
inline const std::string& DeviceOf(const explore::PellmarWindow& window) {
  return window.device.thedevice;
}

template <class W>
std::vector<OpenWorkWindow> OpenWorkWindowsOf() {
  std::vector<OpenWorkWindow> found;
  for (W* window : VisibleWindowsOf<W>()) found.push_back({window, DeviceOf(*window)});
  return found;
}

// Every visible top-level window but the main window.
std::vector<QPointer<QWidget>> OpenWindowsBesides(const QWidget* mainWindow);

// A window the user keeps open: its close is refused while `refuse` holds.
class RefusingWindow : public fw::Window {
 public:
  bool refuse = true;
  int closeRequests = 0;

 protected:
  bool Event_CancelClose() override {
    ++closeRequests;
    return refuse;
  }
};

struct MainWindowActions : MainWindowFixture {
  void SetUp() override;
  void TearDown() override;
  // Makes `name` the only row of list `index` and selects it.
  void listAndSelect(int index, const std::string& name);
};
