#include "tests/support/EventLoop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <algorithm>
#include <fstream>
#include <string>

bool runEventsUntil(const std::function<bool()>& done, int limitMs) {
  // Checked before any event runs: an event could undo what already holds.
  if (done()) return true;
  const QDeadlineTimer deadline(limitMs);
  // Every event wakes the wait at once; this timer wakes it for what changes
  // without one (a process that ends, a file that appears).
  QTimer wake;
  wake.start(2);
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (done()) return true;
  } while (!deadline.hasExpired());
  return done();
}

bool processAlive(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string pidField, name, state;
  return stat >> pidField >> name >> state && state != "Z";
}

LoopPauses::LoopPauses(int period) : period_(period) {
  QObject::connect(&timer_, &QTimer::timeout,
                   [this] { largest_ = std::max(largest_, clock_.restart()); });
  timer_.start(period);
  clock_.start();
}

double LoopPauses::largestInPeriods() const {
  return static_cast<double>(std::max(largest_, clock_.elapsed())) / period_;
}
