/*
 * Reads the system clock as seconds since its epoch, with the fraction of a second kept in the
 * double.
 */
#include "explore/WallClock.h"

#include <chrono>

namespace explore {

double SystemWallClock() {
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration<double>(sinceEpoch).count();
}

}  // namespace explore
