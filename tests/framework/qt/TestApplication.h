// The application object of the Qt test program: counts the exceptions that
// reached the unhandled-exception hook.
#pragma once

#include <QTest>
#include <functional>

#include "framework/Application.h"

class TestApplication : public fw::Application {
 public:
  using fw::Application::Application;
  void onUnhandledException(std::exception_ptr) override { ++unhandled; }
  int unhandled = 0;

  static TestApplication& instance() { return *static_cast<TestApplication*>(QCoreApplication::instance()); }
};

// Runs the event loop until `done` holds; false when it never did (a fault:
// the limit only keeps a broken build from hanging).
bool runEventsUntil(const std::function<bool()>& done);

// Whether the process runs; one that has ended counts as gone, reaped or not.
bool processAlive(int pid);
