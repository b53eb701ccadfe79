/*
 * AddValue turns each running total into an increase and adds it to every bucket whose five
 * seconds contain the clock's current reading; when none does, it opens a new bucket and drops the
 * oldest past 91. mGetValue then averages the filled buckets.
 */
#include "explore/WeightedAverage.h"

#include <cmath>
#include <numeric>

namespace explore {

namespace {

// The whole part of an amount, never below 0 and never past 64 bits.
uint64_t wholeAmount(double amount) {
  // The negated test also sends NaN to 0, not only negative amounts and zero.
  if (!(amount > 0)) return 0;
  // This literal rounds to 2^64 as a double, so every amount the cast cannot hold is capped.
  if (amount >= 18446744073709551615.0) return UINT64_MAX;
  return static_cast<uint64_t>(amount);
}

}  // namespace

WeightedAverage::WeightedAverage(WallClock clock) : clock_(std::move(clock)) {}

void WeightedAverage::AddValue(double amountDone) {
  const double now = clock_();
  const uint64_t reading = wholeAmount(amountDone);
  // Readings of 100, then 80, then 90 give increases of 0 and then 10.
  const uint64_t increase = reading > pLastReading ? reading - pLastReading : 0;
  pLastReading = reading;

  bool matched = false;
  for (size_t i = 0; i < pTimes.size(); ++i) {
    const double start = static_cast<double>(pTimes[i]);
    if (start <= now && now < start + kBucketSeconds) {
      pValues[i] += increase;
      matched = true;
    }
  }
  if (matched) return;
  pValues.push_back(increase);
  // A bucket starts at the whole second of its first update, not at a multiple of five.
  pTimes.push_back(wholeAmount(std::floor(now)));
  if (pValues.size() > kMaxBuckets) {
    pValues.erase(pValues.begin());
    pTimes.erase(pTimes.begin());
  }
}

double WeightedAverage::mGetValue() const {
  if (pValues.empty()) return 0;
  // With a single bucket, that bucket's sum is spread over five seconds.
  if (pValues.size() == 1) return static_cast<double>(pValues[0]) / kBucketSeconds;
  const double settled =
      std::accumulate(pValues.begin(), pValues.end() - 1, 0.0,
                      [](double sum, uint64_t value) { return sum + static_cast<double>(value); });
  // Example: buckets 50, 100 and 30 give (50+100)/2/5 = 15 per second; the newest bucket, 30, is
  // left out.
  return settled / static_cast<double>(pValues.size() - 1) / kBucketSeconds;
}

}  // namespace explore
