/*
 * Keeps covered stretches as a map from start to end. `add` merges any span that touches or
 * overlaps the new one, so the spans stay disjoint and apart. The lookups step back one from
 * upper_bound to find the span that may hold a position. Past kMostSpans spans, coarsen fuses near
 * neighbours, so counted coverage can only grow.
 */
#include "CoveredSpans.h"

#include <algorithm>
#include <iterator>

namespace mennick {

uint64_t CoveredSpans::coveredIn(uint64_t from, uint64_t to) const {
  uint64_t covered = 0;
  // The span starting before `from` may reach into the range. With spans [0,10) and [20,30),
  // coveredIn(5,25) counts 5 + 5 = 10.
  auto span = spans_.upper_bound(from);
  if (span != spans_.begin()) --span;
  for (; span != spans_.end() && span->first < to; ++span)
    if (span->second > from) covered += std::min(span->second, to) - std::max(span->first, from);
  return covered;
}

uint64_t CoveredSpans::nextCovered(uint64_t at) const {
  auto span = spans_.upper_bound(at);
  if (span != spans_.begin() && std::prev(span)->second > at) return at;
  return span == spans_.end() ? UINT64_MAX : span->first;
}

uint64_t CoveredSpans::nextUncovered(uint64_t at) const {
  auto span = spans_.upper_bound(at);
  if (span == spans_.begin()) return at;
  --span;
  return span->second > at ? span->second : at;
}

void CoveredSpans::add(uint64_t from, uint64_t to) {
  if (from >= to) return;
  // the spans that touch [from, to) are taken into it
  auto span = spans_.upper_bound(from);
  // Using >= makes a span that ends exactly at `from` merge too, as does one starting exactly at
  // `to` below.
  if (span != spans_.begin() && std::prev(span)->second >= from) --span;
  while (span != spans_.end() && span->first <= to) {
    from = std::min(from, span->first);
    to = std::max(to, span->second);
    span = spans_.erase(span);
  }
  spans_.emplace_hint(span, from, to);
  if (spans_.size() > kMostSpans) coarsen();
}

void CoveredSpans::coarsen() {
  // The grain doubles on each pass, 8192 on the first, until at most half of kMostSpans spans
  // remain. The merged span's end takes its neighbour's end, so the gap between them counts as
  // covered.
  while (spans_.size() > kMostSpans / 2) {
    grain_ *= 2;
    auto span = spans_.begin();
    for (auto next = std::next(span); next != spans_.end();) {
      if (next->first - span->second < grain_) {
        span->second = next->second;
        next = spans_.erase(next);
      } else {
        span = next++;
      }
    }
  }
}

}  // namespace mennick
