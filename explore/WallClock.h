// The wall clock as the progress window reads it: seconds since the epoch,
// with their fraction. Tests hand in a clock of their own.
#pragma once

#include <functional>

namespace explore {

using WallClock = std::function<double()>;

double SystemWallClock();

}  // namespace explore
