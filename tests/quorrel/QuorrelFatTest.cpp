// The free space Quorrel maps on FAT images made with mkfs.vfat and mtools, checked sector
// by sector against The Sleuth Kit's list of unallocated sectors.
#include "ToolRun.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <regex>

using namespace quorrel_test;

namespace {

struct FatGeometryReport {
  std::uint64_t sectorSize = 0;
  std::uint64_t clusterSize = 0;
  std::uint64_t clusterAreaFirst = 0;  // in the file system's sectors
  std::uint64_t clusterAreaLast = 0;
  std::uint64_t lastCluster = 0;
};

std::uint64_t reportedNumber(const std::vector<std::string>& lines, const std::string& pattern,
                             int group = 1) {
  const std::regex re(pattern);
  for (const std::string& line : lines) {
    std::smatch match;
    if (std::regex_search(line, match, re)) return std::stoull(match[group].str());
  }
  throw std::runtime_error("fsstat printed no line like " + pattern);
}

FatGeometryReport sleuthKitGeometry(const std::string& image) {
  const ToolResult fsstat = runTool({"fsstat", image});
  FatGeometryReport g;
  g.sectorSize = reportedNumber(fsstat.lines, R"(^Sector Size: (\d+))");
  g.clusterSize = reportedNumber(fsstat.lines, R"(^Cluster Size: (\d+))");
  g.clusterAreaFirst = reportedNumber(fsstat.lines, R"(Cluster Area: (\d+) - (\d+))", 1);
  g.clusterAreaLast = reportedNumber(fsstat.lines, R"(Cluster Area: (\d+) - (\d+))", 2);
  g.lastCluster = reportedNumber(fsstat.lines, R"(^Total Cluster Range: 2 - (\d+))");
  return g;
}

// Unallocated sectors of the cluster area as blkls lists them, in 512-byte units. Sectors
// after the last whole cluster belong to no cluster; blkls counts them as unallocated, but no
// file can lie there, so they are left out.
std::vector<SectorRange> sleuthKitFreeRanges(const std::string& image, const FatGeometryReport& g) {
  const ToolResult blkls = runTool({"blkls", "-l", image});
  EXPECT_EQ(blkls.exitStatus, 0);
  const std::uint64_t unitsPerSector = g.sectorSize / 512;
  const std::uint64_t sectorsPerCluster = g.clusterSize / g.sectorSize;
  const std::uint64_t clusteredEnd = g.clusterAreaFirst + (g.lastCluster - 1) * sectorsPerCluster;
  std::vector<std::uint64_t> units;
  const std::regex freeSector(R"(^(\d+)\|f$)");
  for (const std::string& line : blkls.lines) {
    std::smatch match;
    if (!std::regex_match(line, match, freeSector)) continue;
    const std::uint64_t sector = std::stoull(match[1].str());
    if (sector < g.clusterAreaFirst || sector >= clusteredEnd) continue;
    for (std::uint64_t unit = 0; unit < unitsPerSector; ++unit)
      units.push_back(sector * unitsPerSector + unit);
  }
  return rangesOfSectors(units);
}

class QuorrelOnFat : public ::testing::TestWithParam<std::string> {};

TEST_P(QuorrelOnFat, FreeRangesEqualThoseTheSleuthKitFinds) {
  const ScratchFolder scratch;
  const std::string image = (scratch.path() / "volume.img").string();
  ASSERT_EQ(runTool({"bash", std::string(TOVRIN_SOURCE_DIR) + "/tests/fixtures/make_fat_image.sh",
                     GetParam(), image})
                .exitStatus,
            0);
  const ToolResult result = runTool({bundledQuorrel(), image});
  ASSERT_EQ(result.exitStatus, 0);
  ASSERT_EQ(result.lines.size(), 5u);
  const FatGeometryReport g = sleuthKitGeometry(image);
  EXPECT_EQ(result.lines[0], "VDB,blockSize," + std::to_string(g.clusterSize));
  EXPECT_EQ(result.lines[1], "VDB,embedded_start,0");
  EXPECT_EQ(result.lines[2], "VDB,totalBlocks," + std::to_string(g.lastCluster - 1));
  EXPECT_EQ(result.lines[4], "Quorrel,COMPLETED");

  const std::vector<SectorRange> expected = sleuthKitFreeRanges(image, g);
  EXPECT_EQ(parseBlankspace(result.lines[3]), expected);
  if (GetParam() == "fat12-full")
    EXPECT_TRUE(expected.empty());
  else
    EXPECT_GE(expected.size(), 2u) << "the fixture should leave free space in several ranges";

  // The sanitized build reads the same volume the same way.
  const ToolResult sanitized = runTool({sanitizedQuorrel(), image});
  EXPECT_EQ(sanitized.exitStatus, 0);
  EXPECT_EQ(sanitized.lines, result.lines);
}

INSTANTIATE_TEST_SUITE_P(Kinds, QuorrelOnFat,
                         ::testing::Values("fat12", "fat16", "fat16-4k", "fat32", "fat12-full"),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
