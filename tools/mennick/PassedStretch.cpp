/*
 * Tracks the stretch one source's write runs have passed and, inside it, a sorted list of disjoint
 * held ranges (live data between scanned ranges, and files found). take merges into that list,
 * while freeFrom and heldFrom answer through a binary search on range ends.
 */
#include "PassedStretch.h"

#include <algorithm>

namespace mennick {
namespace passed_stretch {
namespace {
bool endsBefore(const Range& held, uint64_t at) { return held.end() <= at; }
}  // namespace
}  // namespace passed_stretch

void PassedStretch::addRange(uint64_t start, uint64_t end) {
  // Example: ranges [100,200) then [300,400) hold [200,300) as live data and leave reach_ at 400.
  if (from_ == UINT64_MAX)
    from_ = start;
  else if (start > reach_)
    take({reach_, start - reach_});
  reach_ = std::max(reach_, end);
}

void PassedStretch::take(const Range& held) {
  if (!held.length) return;
  // held_ stays a list of disjoint ranges in order: `held` is merged with
  // those it touches
  auto first = std::lower_bound(held_.begin(), held_.end(), held.start, passed_stretch::endsBefore);
  auto last = first;
  Range merged = held;
  for (; last != held_.end() && last->start <= merged.end(); ++last) {
    const uint64_t end = std::max(merged.end(), last->end());
    merged.start = std::min(merged.start, last->start);
    merged.length = end - merged.start;
  }
  held_.insert(held_.erase(first, last), merged);
}

namespace passed_stretch {
namespace {
// The first range held that ends past `at`.
std::vector<Range>::const_iterator EndsPast(const std::vector<Range>& held, uint64_t at) {
  return std::upper_bound(held.begin(), held.end(), at,
                          [](uint64_t offset, const Range& range) { return offset < range.end(); });
}
}  // namespace
}  // namespace passed_stretch

uint64_t PassedStretch::freeFrom(uint64_t at, uint64_t before) const {
  if (at < from_ || at >= before) return 0;
  const auto next = passed_stretch::EndsPast(held_, at);
  if (next == held_.end()) return before - at;
  // `at` lies inside a held range.
  if (next->start <= at) return 0;
  return std::min(before, next->start) - at;
}

uint64_t PassedStretch::heldFrom(uint64_t at) const {
  const auto next = passed_stretch::EndsPast(held_, at);
  return next != held_.end() && next->start <= at ? next->start : at;
}

}  // namespace mennick
