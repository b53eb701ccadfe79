// The rate estimator: five-second buckets of increases on an injected clock.
#include "FakeClock.h"
#include "explore/WeightedAverage.h"

#include <gtest/gtest.h>

#include <vector>

using explore::WeightedAverage;

namespace {

// Feeds running totals, each at its offset in seconds from the clock's start.
struct Feed {
  double at;
  double amount;
};

// The clock moves to each offset before its AddValue. The amounts are running totals, so each
// bucket ends up with the increase, not the total.
WeightedAverage fed(FakeClock& time, const std::vector<Feed>& feeds) {
  const double start = time.now;
  WeightedAverage average(time.clock());
  for (const Feed& feed : feeds) {
    time.now = start + feed.at;
    average.AddValue(feed.amount);
  }
  return average;
}

}  // namespace

// The rate is the mean of the buckets before the newest, per second of a five-second bucket. With
// 5,000, 10,000 and 300, the 300 is left out, giving (5,000 + 10,000) / 2 / 5 = 1,500. A lone
// bucket of 5,000 gives 5,000 / 5 = 1,000.
TEST(ProgressWindowRate, TheNewestBucketStaysOutOfTheMeanUnlessItIsTheOnlyOne) {
  const struct {
    const char* what;
    std::vector<Feed> feeds;
    std::vector<uint64_t> buckets;
    double rate;
  } cases[] = {
      {"one bucket of 5,000", {{0, 5000}}, {5000}, 1000},
      {"5,000, 10,000 and 300", {{0, 5000}, {5, 15000}, {10, 15300}}, {5000, 10000, 300}, 1500},
      {"updates inside one bucket add up", {{0, 100}, {1, 300}, {4.99, 1000}}, {1000}, 200},
      {"an update at t + 5 opens the next", {{0, 100}, {5, 600}}, {100, 500}, 20},
      {"a pause makes no bucket", {{0, 1000}, {60, 2000}, {65, 2500}}, {1000, 1000, 500}, 200},
      {"a fall adds nothing, a later rise counts from it",
       {{0, 1000}, {5, 400}, {10, 500}},
       {1000, 0, 100},
       100},
      {"nothing done yet", {{0, 0}}, {0}, 0},
      {"fractions count by their whole part", {{0, 10.9}, {5, 20.2}}, {10, 10}, 2},
  };
  for (const auto& c : cases) {
    FakeClock time;
    const WeightedAverage average = fed(time, c.feeds);
    EXPECT_EQ(average.values(), c.buckets) << c.what;
    EXPECT_DOUBLE_EQ(average.mGetValue(), c.rate) << c.what;
  }
}

// The first add, 0.7 s in, is filed under the clock's start as a whole second. At 4.999 s the same
// bucket holds 20, and at exactly 5 s a new bucket gets 30 − 20 = 10.
TEST(ProgressWindowRate, BucketsStartAtWholeSecondsAndCoverHalfOpenSpans) {
  FakeClock time;
  time.now += 0.7;
  WeightedAverage average(time.clock());
  average.AddValue(10);
  const double first = time.now - 0.7;
  EXPECT_EQ(average.times(), (std::vector<uint64_t>{static_cast<uint64_t>(first)}));
  time.now = first + 4.999;
  average.AddValue(20);
  EXPECT_EQ(average.values(), (std::vector<uint64_t>{20}));
  time.now = first + 5;
  average.AddValue(30);
  EXPECT_EQ(average.values(), (std::vector<uint64_t>{20, 10}));
}

TEST(ProgressWindowRate, The92ndBucketPushesOutTheFirst) {
  FakeClock time;
  std::vector<Feed> feeds;
  double total = 0;
  for (int i = 0; i < 92; ++i) {
    // The large first bucket would show in the mean if any of it stayed.
    total += i == 0 ? 1'000'000 : 5 * (i + 1);  // bucket i holds 5 (i + 1), bucket 0 far more
    feeds.push_back({5.0 * i, total});
  }
  const WeightedAverage average = fed(time, feeds);
  // The 91-bucket window drops bucket 0, so the front holds 10.
  ASSERT_EQ(average.values().size(), 91u);
  EXPECT_EQ(average.values().front(), 10u);
  // Buckets 2 to 91 hold 10, 15, ..., 455: their mean per second.
  double sum = 0;
  for (int i = 2; i <= 91; ++i) sum += 5 * i;
  EXPECT_DOUBLE_EQ(average.mGetValue(), sum / 90 / 5);
}

// Without a reading there are no buckets, and the rate is 0.
TEST(ProgressWindowRate, NoReadingGivesNoRate) {
  FakeClock time;
  EXPECT_EQ(WeightedAverage(time.clock()).mGetValue(), 0);
}
