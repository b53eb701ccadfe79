// The views of a source that a write run reads through, over a source with
// unreadable sectors: ranges joined give each range's bytes in order, zeros
// for the sectors that cannot be read, and those stretches at their places
// in the view; a device ended early reads up to its end only.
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
