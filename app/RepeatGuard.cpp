/*
 * Lets a press pass only when more than kMinimumGap followed the last pass.
 */
#include "app/RepeatGuard.h"

bool RepeatGuard::Pass() {
  const Clock::time_point now = clock_();
  if (lastPass_ && now - *lastPass_ <= kMinimumGap) return false;
  lastPass_ = now;
  return true;
}
