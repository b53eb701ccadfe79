// The write mode's geometry: free ranges joined in order, a joined offset or
// span as it lies on the device, and the joined view read through it. A
// wrong offset here writes the wrong bytes into a recovered file, so each
// case is checked on every path: the pieces, the offset of the span's start,
// and the bytes a read of the joined view gives.
#include "DeviceViews.h"
#include "JoinedRanges.h"
#include "MemoryDevice.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using mennick::JoinedDevice;
using mennick::JoinedRanges;
using mennick::Range;
using mennick_test::MemoryDevice;

namespace {

struct GeometryCase {
  const char* name;
  std::vector<Range> ranges;    // on the device
  Range span;                   // in the joined view
  std::vector<Range> onDevice;  // the span's pieces on the device
  uint64_t startOnDevice;       // where the span's start lies on the device
};

void PrintTo(const GeometryCase& c, std::ostream* out) { *out << c.name; }

// Ranges of a device of 200 bytes: 10-19, 30-49 (20 bytes), 60-64.
const std::vector<Range> kThreeRanges = {{10, 10}, {30, 20}, {60, 5}};

const GeometryCase kCases[] = {
    {"InTheFirstRange", kThreeRanges, {2, 5}, {{12, 5}}, 12},
    {"EndsAtTheFirstJoint", kThreeRanges, {5, 5}, {{15, 5}}, 15},
    {"StartsAtAJoint", kThreeRanges, {10, 4}, {{30, 4}}, 30},
    {"AcrossAJoint", kThreeRanges, {8, 6}, {{18, 2}, {30, 4}}, 18},
    {"AcrossTwoJoints", kThreeRanges, {9, 23}, {{19, 1}, {30, 20}, {60, 2}}, 19},
    {"PastTheEnd", kThreeRanges, {33, 10}, {{63, 2}}, 63},
    {"WhollyPastTheEnd", kThreeRanges, {40, 3}, {}, 70},
    {"AnEmptyRangeBetween", {{10, 10}, {25, 0}, {30, 20}}, {8, 6}, {{18, 2}, {30, 4}}, 18},
    {"RangesThatMeetAreOnePiece", {{10, 10}, {20, 10}, {40, 10}}, {5, 20}, {{15, 15}, {40, 5}}, 15},
    {"NoRanges", {}, {3, 4}, {}, 3},
};

class JoinedGeometry : public ::testing::TestWithParam<GeometryCase> {};

// Device bytes that tell every offset from the others.
std::string numberedBytes(size_t n) {
  std::string bytes(n, '\0');
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>(i);
  return bytes;
}

TEST_P(JoinedGeometry, SpanLiesOnTheDeviceWhereItsBytesAreRead) {
  const GeometryCase& c = GetParam();
  const JoinedRanges joined(c.ranges);
  const std::vector<Range> pieces = joined.devicePieces(c.span);
  ASSERT_EQ(pieces.size(), c.onDevice.size());
  for (size_t i = 0; i < pieces.size(); ++i) {
    EXPECT_EQ(pieces[i].start, c.onDevice[i].start) << "piece " << i;
    EXPECT_EQ(pieces[i].length, c.onDevice[i].length) << "piece " << i;
  }
  EXPECT_EQ(joined.deviceAt(c.span.start), c.startOnDevice);

  MemoryDevice device(numberedBytes(200));
  JoinedDevice view(device, c.ranges);
  std::string expected;
  for (const Range& piece : c.onDevice) expected += device.bytes.substr(piece.start, piece.length);
  std::string salvaged(c.span.length, '\xff');
  const tovrin::SectorRead result =
      view.readSalvaging(c.span.start, salvaged.data(), salvaged.size());
  ASSERT_EQ(result.bytes, expected.size());
  salvaged.resize(expected.size());
  EXPECT_EQ(salvaged, expected);
  EXPECT_TRUE(result.unreadable.empty());
}

INSTANTIATE_TEST_SUITE_P(MennickJoinedGeometry, JoinedGeometry, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MennickJoinedGeometry, SizeAndTheLastRangeAreCountedOverEveryRange) {
  const JoinedRanges joined(kThreeRanges);
  EXPECT_EQ(joined.size(), 35u);
  EXPECT_EQ(joined.joints(), (std::vector<uint64_t>{10, 30}));
  EXPECT_EQ(joined.lastStart(), 30u);
  EXPECT_EQ(joined.joinedAtInLast(60), 30u);
  EXPECT_EQ(joined.joinedAtInLast(64), 34u);
  EXPECT_EQ(joined.deviceAt(joined.joinedAtInLast(62)), 62u);
}

// A file's pieces in the joined view, as they lie on the device: pieces
// that meet there once placed are one.
TEST(MennickJoinedGeometry, PiecesThatMeetOnTheDeviceAreJoined) {
  const JoinedRanges joined(kThreeRanges);
  const std::vector<Range> pieces =
      joined.devicePieces(std::vector<Range>{{2, 3}, {5, 10}, {31, 2}});
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0].start, 12u);
  EXPECT_EQ(pieces[0].length, 8u);
  EXPECT_EQ(pieces[1].start, 30u);
  EXPECT_EQ(pieces[1].length, 5u);
  EXPECT_EQ(pieces[2].start, 61u);
  EXPECT_EQ(pieces[2].length, 2u);
}

// The view follows its ranges as the caller changes them, as a search
// that tries one second piece after another does.
TEST(MennickJoinedGeometry, ViewFollowsItsRangesAsTheyChange) {
  std::vector<Range> ranges = {{10, 10}};
  MemoryDevice device(numberedBytes(200));
  JoinedDevice view(device, ranges);
  ranges.push_back({100, 10});
  EXPECT_EQ(view.size(), 20u);
  char byte = 0;
  ASSERT_EQ(view.readSalvaging(10, &byte, 1).bytes, 1u);
  EXPECT_EQ(byte, static_cast<char>(100));
}

}  // namespace
