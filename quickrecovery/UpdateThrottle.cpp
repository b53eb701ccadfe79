/*
 * Decides per numbered slot whether a new value may be shown, keeping each slot's last shown time
 * from the injected clock.
 */
#include "quickrecovery/UpdateThrottle.h"

#include <chrono>

namespace quickrecovery {

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool UpdateThrottle::due(int slot) {
  const double now = clock_();
  const auto last = shown_.find(slot);
  if (last != shown_.end() && now >= last->second && now - last->second <= 1.0) return false;
  shown_[slot] = now;
  return true;
}

}  // namespace quickrecovery
