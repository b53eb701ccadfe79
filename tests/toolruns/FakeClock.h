// A wall clock that moves only when the test moves it.
#pragma once

#include "toolruns/WallClock.h"

struct FakeClock {
  double now = 1'700'000'000.0;  // whole seconds: buckets start where the test says
  toolruns::WallClock clock() {
    return [this] { return now; };
  }
};
