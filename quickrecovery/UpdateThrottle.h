// Lets a display field change at most once a second: a value that comes
// within a second of the last one shown is dropped, not kept for later.
//
// The time comes from a steady clock, so setting the computer's clock back
// cannot hold a field still. A reading earlier than the last one shown (an
// injected clock that went back) counts as due.
#pragma once

#include <functional>
#include <map>

namespace quickrecovery {

// Seconds on a clock that never goes back, from an arbitrary start.
using SteadyClock = std::function<double()>;
double SteadySeconds();

class UpdateThrottle {
 public:
  explicit UpdateThrottle(SteadyClock clock = SteadySeconds) : clock_(std::move(clock)) {}

  // True (and the slot's time is taken) when the slot has never shown a
  // value, or more than a second has passed since it last did.
  bool due(int slot);

 private:
  SteadyClock clock_;
  std::map<int, double> shown_;
};

}  // namespace quickrecovery
