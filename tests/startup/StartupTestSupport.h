// What the start-up tests share: the application object of the test program,
// waiting on the event loop, and a clean program state for each test.
#pragma once

#include <QTest>

#include <functional>
#include <string>

#include "tests/support/EventLoop.h"

#include "app/MyApp.h"

// The program's MyApp, except that a quit is only counted: the test program
// goes on running its other tests.
class TestApp : public MyApp {
 public:
  using MyApp::MyApp;
  void Quit() override { ++quits; }
  int quits = 0;

  static TestApp& instance() { return static_cast<TestApp&>(App()); }
};

// Program-wide flags and settings as they are before start-up; no window
// open; the preferences file removed; the version server unreachable.
void resetProgramState();

// Closes the splash with a key press as soon as it is shown (start-up waits
// for it), after running `whileShown` with the splash on screen.
void pressAKeyOnTheSplashWhenShown(std::function<void()> whileShown = {});

// The web-check choice as the preferences file holds it.
bool storedChecksDisabled();

// Ends a test's child process (a death test's), removing its folders first.
[[noreturn]] void leaveTestProgram(int code);

// The folder the temporary files go to and the preferences file's folder.
std::string temporaryFolder();

// Every visible top-level window of that class.
template <typename W>
int visibleWindows() {
  int count = 0;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (dynamic_cast<W*>(widget) && widget->isVisible()) ++count;
  return count;
}
