// The rate estimator of the progress window. It sums the increases of the
// amount done into buckets of five seconds of the wall clock (at most 91,
// oldest first) and gives the rate as the mean of every bucket but the
// newest, which is still filling, per second.
//
// A stretch of time without updates creates no bucket, so a pause does not
// lower the rate: what was gained across it lands in the next bucket.
#pragma once

#include "explore/WallClock.h"

#include <cstdint>
#include <vector>

namespace explore {

class WeightedAverage {
 public:
  static constexpr uint64_t kBucketSeconds = 5;
  static constexpr size_t kMaxBuckets = 91;

  explicit WeightedAverage(WallClock clock = SystemWallClock);

  // Takes the amount done so far (a running total, not an increase). An
  // amount lower than the last one adds nothing; later rises count from it.
  void AddValue(double amountDone);
  // Units per second; 0 before the first AddValue.
  double mGetValue() const;

  const std::vector<uint64_t>& values() const { return pValues; }
  const std::vector<uint64_t>& times() const { return pTimes; }

 private:
  WallClock clock_;
  std::vector<uint64_t> pValues;  // per bucket: the increases that fell into it
  std::vector<uint64_t> pTimes;   // per bucket: its start, whole seconds
  uint64_t pLastReading = 0;
};

}  // namespace explore
