// A wall clock that moves only when the test moves it.
#pragma once

#include "salvage/WallClock.h"

struct FakeClock {
  double now = 1'700'000'000.0;  // whole seconds: buckets start where the test says
  salvage::WallClock clock() {
    return [this] { return now; };
  }
};
