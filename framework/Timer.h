// A timer with the framework's modes. Off: never fires. Single: fires once
// after Period milliseconds, then turns Off. Multiple: fires every Period.
//
// Setting the mode or the period re-arms the timer from now. Inside the
// timer's own action they take effect for the next firing instead: an action
// that sets Period to 3000 makes the next tick come 3 s after it returned.
#pragma once

#include <QTimer>
#include <functional>
#include <memory>

#include "framework/Liveness.h"

namespace fw {

enum class TimerMode { Off = 0, Single = 1, Multiple = 2 };

class Timer {
 public:
  Timer();
  virtual ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  void OnAction(std::function<void()> handler);

  TimerMode Mode() const { return mode_; }
  void SetMode(TimerMode mode);
  int Period() const { return period_; }
  void SetPeriod(int milliseconds);

 protected:
  virtual void Event_Action();

 private:
  void arm();
  void fire();

  std::function<void()> actionHandler_;
  TimerMode mode_ = TimerMode::Off;
  int period_ = 1000;
  bool inAction_ = false;
  Liveness liveness_;  // an action may delete its timer
  QTimer timer_;
};

}  // namespace fw
