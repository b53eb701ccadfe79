/*
 * Keeps one pending range and grows it while ranges arrive at its end, handing it to the callback
 * when a gap appears. A zero length means nothing is pending, and finish must follow the last add.
 */
#include "FreeRanges.h"

#include <stdexcept>

namespace quorrel {

void FreeRangeJoiner::add(std::uint64_t start, std::uint64_t length) {
  if (length == 0) return;
  if (pending_.length != 0) {
    if (start < pending_.start + pending_.length)
      throw std::logic_error("free ranges added out of order");
    if (start == pending_.start + pending_.length) {
      pending_.length += length;
      return;
    }
    take_(pending_);
  }
  pending_ = {start, length};
}

void FreeRangeJoiner::finish() {
  if (pending_.length != 0) take_(pending_);
  pending_ = {};
}

}  // namespace quorrel
