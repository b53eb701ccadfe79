// The free space Quorrel maps on HFS+ volumes written by our own builder: plain, HFSX,
// an allocation file in several pieces, and a volume inside an HFS wrapper.
#include "HfsImageBuilder.h"
#include "ToolRun.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

using namespace quorrel_test;

namespace {

// 61 blocks of 4096 bytes; header and bitmap in blocks 0 and 1. The bits after block 60 in
// the bitmap's last byte are clear and must not count as free space.
HfsPlusLayout smallVolume(bool hfsx) {
  HfsPlusLayout layout;
  layout.blockSize = 4096;
  layout.totalBlocks = 61;
  layout.hfsx = hfsx;
  layout.allocationFileExtents = {{1, 1}};
  layout.usedBlocks = {{0, 2}, {5, 3}, {20, 1}};
  return layout;
}

// 20000 blocks of 512 bytes; the 2500-byte bitmap lies in three extents far apart, and the
// used run 4000..4999 crosses from the bitmap's first extent into its second.
HfsPlusLayout fragmentedVolume() {
  HfsPlusLayout layout;
  layout.blockSize = 512;
  layout.totalBlocks = 20000;
  layout.allocationFileExtents = {{10, 2}, {100, 1}, {3000, 2}};
  layout.usedBlocks = {{0, 4}, {10, 2}, {100, 1}, {3000, 2}, {4000, 1000}, {12345, 1}};
  return layout;
}

struct HfsCase {
  const char* name;
  std::vector<std::uint8_t> (*image)();
  std::string blockSize;
  std::uint64_t embeddedStart;
  std::string totalBlocks;
  std::vector<SectorRange> free;  // 512-byte units
};

const HfsCase kHfsCases[] = {
    {"plain",
     [] { return buildHfsPlusVolume(smallVolume(false)); },
     "4096",
     0,
     "61",
     {{2 * 8, 3 * 8}, {8 * 8, 12 * 8}, {21 * 8, 40 * 8}}},
    {"hfsx",
     [] { return buildHfsPlusVolume(smallVolume(true)); },
     "4096",
     0,
     "61",
     {{2 * 8, 3 * 8}, {8 * 8, 12 * 8}, {21 * 8, 40 * 8}}},
    {"fragmented_allocation_file",
     [] { return buildHfsPlusVolume(fragmentedVolume()); },
     "512",
     0,
     "20000",
     {{4, 6}, {12, 88}, {101, 2899}, {3002, 998}, {5000, 7345}, {12346, 7654}}},
    // The wrapper's blocks start at sector 16 and the embedded volume at its block 2:
    // 16 * 512 + 2 * 4096 = 16384 bytes, sector 32.
    {"wrapped",
     [] { return wrapInHfs(buildHfsPlusVolume(smallVolume(false)), HfsWrapper{}); },
     "4096",
     32,
     "61",
     {{32 + 2 * 8, 3 * 8}, {32 + 8 * 8, 12 * 8}, {32 + 21 * 8, 40 * 8}}},
    {"full",
     [] {
       HfsPlusLayout layout = smallVolume(false);
       layout.usedBlocks = {{0, 61}};
       return buildHfsPlusVolume(layout);
     },
     "4096",
     0,
     "61",
     {}},
};

void PrintTo(const HfsCase& c, std::ostream* os) { *os << c.name; }

class QuorrelOnHfs : public ::testing::TestWithParam<HfsCase> {};

TEST_P(QuorrelOnHfs, MapsTheClearBitsOfTheAllocationFile) {
  const HfsCase& c = GetParam();
  const ScratchFolder scratch;
  const std::string image = (scratch.path() / "volume.img").string();
  writeFile(image, c.image());
  for (const std::string& tool : {bundledQuorrel(), sanitizedQuorrel()}) {
    SCOPED_TRACE(tool);
    const ToolResult result = runTool({tool, image});
    ASSERT_EQ(result.exitStatus, 0);
    ASSERT_EQ(result.lines.size(), 5u);
    EXPECT_EQ(result.lines[0], "VDB,blockSize," + c.blockSize);
    EXPECT_EQ(result.lines[1], "VDB,embedded_start," + std::to_string(c.embeddedStart));
    EXPECT_EQ(result.lines[2], "VDB,totalBlocks," + c.totalBlocks);
    EXPECT_EQ(parseBlankspace(result.lines[3]), c.free);
    EXPECT_EQ(result.lines[4], "Quorrel,COMPLETED");
  }
}

INSTANTIATE_TEST_SUITE_P(Volumes, QuorrelOnHfs, ::testing::ValuesIn(kHfsCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(QuorrelLine, FreeRangeLineHasTheFixedLayout) {
  const ScratchFolder scratch;
  const std::string image = (scratch.path() / "volume.img").string();
  writeFile(image, buildHfsPlusVolume(smallVolume(false)));
  const ToolResult result = runTool({bundledQuorrel(), image});
  ASSERT_EQ(result.lines.size(), 5u);
  EXPECT_EQ(result.lines[3],
            "VDB,Blankspace"
            "00000000000000000003"
            "00000000000000000016"
            "00000000000000000024"
            "00000000000000000064"
            "00000000000000000096"
            "00000000000000000168"
            "00000000000000000320");
}

TEST(QuorrelLine, SectorSizeArgumentChangesNothingButTheReads) {
  // 512-byte blocks: the bitmap's extents do not start on 4096-byte boundaries.
  const ScratchFolder scratch;
  const std::string image = (scratch.path() / "volume.img").string();
  writeFile(image, buildHfsPlusVolume(fragmentedVolume()));
  const ToolResult plain = runTool({sanitizedQuorrel(), image});
  for (const char* sectorSize : {"512", "4096"}) {
    const ToolResult sized = runTool({sanitizedQuorrel(), image, sectorSize});
    EXPECT_EQ(sized.exitStatus, 0);
    EXPECT_EQ(sized.lines, plain.lines) << sectorSize;
  }
}

}  // namespace
