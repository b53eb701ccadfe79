/*
 * Catches every exception that escapes an event dispatch and hands it to the running Application's
 * onUnhandledException; the event then reports false.
 */
#include "framework/Application.h"

#include "framework/UnhandledException.h"

namespace fw {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    HandleUnhandledException(std::current_exception());
    return false;
  }
}

void Application::onUnhandledException(std::exception_ptr) {}

void HandleUnhandledException(std::exception_ptr error) noexcept {
  // The cast gives null when no application exists or it is a plain QApplication, and the
  // exception is then dropped here.
  auto* application = dynamic_cast<Application*>(QCoreApplication::instance());
  if (!application) return;
  try {
    application->onUnhandledException(error);
  } catch (...) {
    // The handler itself failed: there is nobody left to tell.
  }
}

}  // namespace fw
