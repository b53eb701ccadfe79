/*
 * Returns the current system time in seconds since the system clock's epoch, fraction included.
 */
#include "toolruns/WallClock.h"

#include <chrono>

namespace toolruns {

double SystemWallClock() {
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration<double>(sinceEpoch).count();
}

}  // namespace toolruns
