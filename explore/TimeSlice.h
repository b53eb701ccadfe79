// A long walk in a cooperative thread gives the event loop a turn each time
// its slice of time has run out, so that the windows stay live and a Stop
// is heard, without paying for a turn at every step.
#pragma once

#include <chrono>

#include "framework/Thread.h"

namespace explore {

class TimeSlice {
 public:
  using Clock = std::chrono::steady_clock;
  explicit TimeSlice(std::chrono::milliseconds length = std::chrono::milliseconds(10))
      : length_(length) {}

  // Whether the slice has run out.
  bool Due() const { return Clock::now() - began_ >= length_; }

  // Yields when the slice has run out, or at once with `now`, and a new slice
  // begins; whether it yielded.
  bool Yield(bool now = false) {
    if (!now && !Due()) return false;
    fw::Thread::Yield();
    began_ = Clock::now();
    return true;
  }

 private:
  std::chrono::milliseconds length_;
  Clock::time_point began_ = Clock::now();
};

}  // namespace explore
