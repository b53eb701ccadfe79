// A wall clock that moves only when the test moves it.
#pragma once

#include "explore/WallClock.h"

struct FakeClock {
  double now = 1'700'000'000.0;  // whole seconds: buckets start where the test says
  explore::WallClock clock() {
    return [this] { return now; };
  }
};
