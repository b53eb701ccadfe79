#include "framework/Timer.h"

namespace fw {

Timer::Timer() {
  timer_.setSingleShot(true);
  QObject::connect(&timer_, &QTimer::timeout, [this] { fire(); });
}

Timer::~Timer() { *alive_ = false; }

void Timer::OnAction(std::function<void()> handler) { actionHandler_ = std::move(handler); }

void Timer::Event_Action() {
  if (actionHandler_) actionHandler_();
}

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
    std::shared_ptr<bool> alive;
    ~Rearm() {
      if (!*alive) return;
      timer->inAction_ = false;
      timer->arm();
    }
  } rearm{this, alive_};
  inAction_ = true;
  Event_Action();
}

}  // namespace fw
