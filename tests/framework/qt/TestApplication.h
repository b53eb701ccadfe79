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

  static TestApplication& instance() {
    return *static_cast<TestApplication*>(QCoreApplication::instance());
  }
};

#include "tests/support/EventLoop.h"
