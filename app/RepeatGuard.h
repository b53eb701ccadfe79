// The picture button's guard against repeated presses: a press passes when
// no press has passed before, or when more than one second has gone by since
// the last one that passed; only a press that passes is remembered. Time is
// taken from the monotonic clock, so setting the wall clock back or forward
// neither locks the button nor lets presses through.
#pragma once

#include <chrono>
#include <functional>
#include <optional>

class RepeatGuard {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds kMinimumGap{1};

  // Tests give a clock of their own.
  void SetClock(std::function<Clock::time_point()> clock) { clock_ = std::move(clock); }

  // True when a press now passes; it is then remembered as the last one.
  bool Pass();
  std::optional<Clock::time_point> LastPass() const { return lastPass_; }

 private:
  std::function<Clock::time_point()> clock_ = [] { return Clock::now(); };
  std::optional<Clock::time_point> lastPass_;
};
