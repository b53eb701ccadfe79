// The stretches of a source that a format's structure walks have read,
// kept as few disjoint spans. Past kMostSpans, spans closer than a grain
// are merged (the grain doubling each time): memory stays small on any
// disk, and what lies between two merged spans counts as read.
#pragma once

#include <cstdint>
#include <map>

namespace mennick {

class CoveredSpans {
 public:
  // The bytes of [from, to) that lie in the spans.
  uint64_t coveredIn(uint64_t from, uint64_t to) const;
  // Where the first span at or after `at` begins (`at` itself where it lies
  // in one); UINT64_MAX where none does.
  uint64_t nextCovered(uint64_t at) const;
  // Where the span that holds `at` ends (`at` itself where none does).
  uint64_t nextUncovered(uint64_t at) const;
  void add(uint64_t from, uint64_t to);
  size_t count() const { return spans_.size(); }

  static constexpr size_t kMostSpans = 1 << 14;

 private:
  // Merges the spans whose gap is below the grain, the grain doubled.
  void coarsen();

  std::map<uint64_t, uint64_t> spans_;  // start -> end, disjoint and apart
  uint64_t grain_ = 4096;
};

}  // namespace mennick
