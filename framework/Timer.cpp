#include "framework/Timer.h"

namespace fw {

Timer::Timer() {
  timer_.setSingleShot(true);
  QObject::connect(&timer_, &QTimer::timeout, [this] { fire(); });
}

Timer::~Timer() = default;

void Timer::OnAction(std::function<void()> handler) { actionHandler_ = std::move(handler); }

void Timer::Event_Action() { CallHandler(actionHandler_); }

void Timer::SetMode(TimerMode mode) {
  mode_ = mode;
  if (!inAction_) arm();
}

void Timer::SetPeriod(int milliseconds) {
  period_ = milliseconds < 0 ? 0 : milliseconds;
  if (!inAction_) arm();
}

void Timer::arm() {
  if (mode_ == TimerMode::Off) {
    timer_.stop();
  } else {
    timer_.start(period_);
  }
}

void Timer::fire() {
  if (mode_ == TimerMode::Single) mode_ = TimerMode::Off;
  // Re-arm after the action even when it throws: the exception is the
  // application's to drop, the timer keeps its mode.
  struct Rearm {
    Timer* timer;
    Liveness::Witness witness;
    ~Rearm() {
      if (!witness.Alive()) return;
      timer->inAction_ = false;
      timer->arm();
    }
  } rearm{this, liveness_.Watch()};
  inAction_ = true;
  Event_Action();
}

}  // namespace fw
