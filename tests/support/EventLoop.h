// Waiting in tests that need the event loop.
#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <functional>

// Runs the event loop until `done` holds; false when it never did (the limit
// only keeps a broken build from hanging, it is no timing).
bool runEventsUntil(const std::function<bool()>& done, int limitMs = 30000);

// Whether the process runs; one that has ended counts as gone, reaped or not.
bool processAlive(int pid);

// The largest pause between the turns of a timer that fires every `period`
// milliseconds while the object lives, in periods: how long the event loop
// stood still at the most.
class LoopPauses {
 public:
  explicit LoopPauses(int period);
  double largestInPeriods() const;

 private:
  const int period_;
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 largest_ = 0;
};
