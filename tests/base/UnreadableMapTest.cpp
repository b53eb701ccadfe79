// The map of a source's unreadable stretches: stretches added in any order
// join where they meet or overlap, a query finds the first one in a span,
// cut to it, and each block that holds an unreadable byte is counted once,
// however often its sectors are added.
#include "base/UnreadableMap.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using tovrin::ByteStretch;
using tovrin::UnreadableMap;

namespace {

// Every stretch the map holds in [0, end), in order.
std::vector<ByteStretch> stretchesOf(const UnreadableMap& map, uint64_t end) {
  std::vector<ByteStretch> all;
  for (uint64_t at = 0;;) {
    const ByteStretch next = map.firstIn(at, end);
    if (!next.length) return all;
    all.push_back(next);
    at = next.end();
  }
}

}  // namespace

TEST(UnreadableMap, StretchesJoinWhereTheyMeetAndAreCountedInBlocksOnce) {
  const struct {
    const char* why;
    std::vector<ByteStretch> added;
    std::vector<ByteStretch> held;
    uint64_t blocks;  // of 4096 bytes
  } cases[] = {
      {"none", {}, {}, 0},
      {"two apart", {{512, 512}, {8192, 1024}}, {{512, 512}, {8192, 1024}}, 2},
      {"neighbours, in either order", {{1024, 512}, {512, 512}, {1536, 512}}, {{512, 1536}}, 1},
      {"one over several", {{512, 512}, {2048, 512}, {0, 4096}}, {{0, 4096}}, 1},
      {"the same twice", {{4096, 512}, {4096, 512}}, {{4096, 512}}, 1},
      {"a stretch that bridges two", {{0, 512}, {8192, 512}, {256, 8192}}, {{0, 8704}}, 3},
      {"two sectors of one block apart", {{4096, 512}, {7680, 512}}, {{4096, 512}, {7680, 512}}, 1},
      {"far out on a large disk", {{uint64_t{1} << 40, 512}}, {{uint64_t{1} << 40, 512}}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<uint64_t> counts;
    UnreadableMap map(4096, [&](uint64_t total) { counts.push_back(total); });
    EXPECT_TRUE(map.empty());
    for (const ByteStretch& stretch : c.added) map.add(stretch);
    EXPECT_EQ(map.empty(), c.held.empty());
    EXPECT_EQ(stretchesOf(map, uint64_t{1} << 41), c.held);
    EXPECT_EQ(map.badBlocks(), c.blocks);
    std::vector<uint64_t> oneByOne;
    for (uint64_t n = 1; n <= c.blocks; ++n) oneByOne.push_back(n);
    EXPECT_EQ(counts, oneByOne);
  }
}

TEST(UnreadableMap, AQueryFindsTheFirstStretchInItsSpanCutToIt) {
  UnreadableMap map;
  map.add({1000, 500});
  map.add({3000, 100});
  const struct {
    uint64_t from, to;
    ByteStretch found;
  } cases[] = {
      {0, 1000, {}},
      {0, 5000, {1000, 500}},
      {1200, 5000, {1200, 300}},
      {1100, 1200, {1100, 100}},
      {1500, 3000, {}},
      {1499, 3001, {1499, 1}},
      {2000, 3050, {3000, 50}},
      {3100, 9000, {}},
      {1200, 1200, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(map.firstIn(c.from, c.to), c.found) << c.from << "-" << c.to;
}

// Readers on several threads add the sectors they find, each thread its
// own and some in common: the map holds them all, and counts each block once.
TEST(UnreadableMap, ReadersOnSeveralThreadsShareIt) {
  std::vector<uint64_t> counts;
  UnreadableMap map(512, [&](uint64_t total) { counts.push_back(total); });
  std::vector<std::thread> threads;
  for (uint64_t t = 0; t < 4; ++t)
    threads.emplace_back([&map, t] {
      for (uint64_t sector = t; sector < 4000; sector += 2) map.add({sector * 512, 512});
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(stretchesOf(map, 1 << 30), (std::vector<ByteStretch>{{0, 4000 * 512}}));
  EXPECT_EQ(map.badBlocks(), 4000u);
  ASSERT_EQ(counts.size(), 4000u);
  EXPECT_EQ(counts.back(), 4000u);
}
