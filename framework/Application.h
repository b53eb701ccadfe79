// The application object: a QApplication that never lets an exception out of
// an event handler. Such an exception goes to onUnhandledException, which by
// default drops it, and the event loop keeps running.
#pragma once

#include <QApplication>
#include <exception>

namespace fw {

class Application : public QApplication {
 public:
  Application(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;

  // Called for every exception that no code handled, in an event handler or in
  // a cooperative thread. The default drops it silently.
  virtual void onUnhandledException(std::exception_ptr error);
};

}  // namespace fw
