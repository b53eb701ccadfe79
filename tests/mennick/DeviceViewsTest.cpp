// The views of a source that a write run reads through, over a source with
// unreadable sectors: ranges joined give each range's bytes in order, zeros
// for the sectors that cannot be read, and those stretches at their places
// in the view; a device ended early reads up to its end only; a cache of
// the device gives what the device gives.
#include "CachedDevice.h"
#include "DeviceViews.h"
#include "MemoryDevice.h"
#include "MennickProcess.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace mennick;
using tovrin::ByteStretch;

TEST(MennickDeviceViews, JoinedRangesReadTheirSectorsThatFailAsZerosAtTheirPlaces) {
  const std::string bytes = mennick_test::RandomBytes(64 * 512, 11);
  // sectors 10-19 and 40-49, joined: the view's sector 0 is the device's 10
  const std::vector<Range> ranges = {{10 * 512, 10 * 512}, {40 * 512, 10 * 512}};
  struct Case {
    const char* why;
    std::set<uint64_t> bad;
    uint64_t offset, count;
    std::vector<ByteStretch> unreadable;  // in the view
  } cases[] = {
      {"every sector readable", {}, 0, 20 * 512, {}},
      {"one in each range", {12, 45}, 0, 20 * 512, {{2 * 512, 512}, {15 * 512, 512}}},
      {"the last of the first and the first of the second, joined",
       {19, 40},
       100,
       19 * 512,
       {{9 * 512, 1024}}},
      {"outside the ranges", {20, 39}, 0, 20 * 512, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    mennick_test::MemoryDevice device(bytes);
    device.bad = c.bad;
    JoinedDevice joined(device, ranges);
    std::string read(c.count, 'x');
    const tovrin::SectorRead result = joined.readSalvaging(c.offset, read.data(), c.count);
    EXPECT_EQ(result.bytes, c.count);
    EXPECT_EQ(result.unreadable, c.unreadable);
    std::string zeroed = bytes;  // the device's bytes as its sectors read
    for (const uint64_t sector : c.bad) zeroed.replace(sector * 512, 512, 512, '\0');
    const std::string expected =
        zeroed.substr(10 * 512, 10 * 512) + zeroed.substr(40 * 512, 10 * 512);
    EXPECT_TRUE(read == expected.substr(c.offset, c.count));
  }
}

TEST(MennickDeviceViews, AnEndedDeviceReadsUpToItsEnd) {
  const std::string bytes = mennick_test::RandomBytes(64 * 512, 12);
  mennick_test::MemoryDevice device(bytes);
  device.bad = {30};
  EndedDevice ended(device, 31 * 512 + 100);
  std::string read(4096, 'x');
  const tovrin::SectorRead result = ended.readSalvaging(29 * 512, read.data(), read.size());
  EXPECT_EQ(result.bytes, 2 * 512 + 100);
  EXPECT_EQ(result.unreadable, (std::vector<ByteStretch>{{30 * 512, 512}}));
  EXPECT_TRUE(read.substr(0, result.bytes) ==
              bytes.substr(29 * 512, 512) + std::string(512, '\0') + bytes.substr(31 * 512, 100));
}

// Where a view says its bytes are known unreadable: at the places of the
// device's stretches in it, joined across the joints of its ranges, cut to
// the span asked about; a cache of the device says what the device says.
TEST(MennickDeviceViews, EachViewTellsTheKnownUnreadableStretchesAtTheirPlacesInIt) {
  mennick_test::MemoryDevice device(mennick_test::RandomBytes(64 * 512, 13));
  device.bad = {12, 19, 40, 41, 60};
  std::string all(device.bytes.size(), 'x');
  device.readSalvaging(0, all.data(), all.size());  // the map learns every bad sector
  // sectors 10-19 and 40-49, joined: the view's sector 0 is the device's 10
  const std::vector<Range> ranges = {{10 * 512, 10 * 512}, {40 * 512, 10 * 512}};
  JoinedDevice joined(device, ranges);
  EndedDevice ended(device, 41 * 512 + 100);
  mennick::CachedDevice cached(device);
  const struct {
    const char* why;
    const mennick::Device& view;
    uint64_t from, to;
    ByteStretch known;
  } cases[] = {
      {"joined: the first in the first range", joined, 0, 20 * 512, {2 * 512, 512}},
      {"joined: one across the joint", joined, 3 * 512, 20 * 512, {9 * 512, 3 * 512}},
      {"joined: cut to the span", joined, 10 * 512 + 100, 20 * 512, {10 * 512 + 100, 1024 - 100}},
      {"joined: none in the span", joined, 13 * 512, 20 * 512, {}},
      {"ended: before its end", ended, 20 * 512, 64 * 512, {40 * 512, 512 + 100}},
      {"ended: none past its end", ended, 42 * 512, 64 * 512, {}},
      {"cached: as the device", cached, 50 * 512, 64 * 512, {60 * 512, 512}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.view.knownUnreadable(c.from, c.to), c.known) << c.why;
}

// A cache of the device reads each block of it once, and gives its
// unreadable stretches with the bytes, at their places in every read.
TEST(MennickDeviceViews, ACacheOfTheDeviceGivesItsUnreadableStretches) {
  const std::string bytes = mennick_test::RandomBytes(256 * 512, 14);
  mennick_test::MemoryDevice device(bytes);
  device.bad = {100, 101, 200};
  mennick::CachedDevice cached(device, 16 * 512);
  std::string zeroed = bytes;
  for (const uint64_t sector : device.bad) zeroed.replace(sector * 512, 512, 512, '\0');
  for (const auto& [offset, count] : {std::pair<uint64_t, size_t>{99 * 512 + 7, 3 * 512},
                                      {101 * 512, 100 * 512 + 1},
                                      {0, 256 * 512}}) {
    std::string read(count, 'x');
    const tovrin::SectorRead result = cached.readSalvaging(offset, read.data(), count);
    ASSERT_EQ(result.bytes, count);
    EXPECT_TRUE(read == zeroed.substr(offset, count)) << offset;
    std::vector<ByteStretch> expected;
    for (const uint64_t sector : device.bad) {
      const uint64_t from = std::max(offset, sector * 512),
                     to = std::min(offset + count, sector * 512 + 512);
      if (from < to) tovrin::AppendJoined(expected, {from, to - from});
    }
    EXPECT_EQ(result.unreadable, expected) << offset;
  }
  EXPECT_LE(device.mostFailedReadsOfASector().second, 2u);
}
