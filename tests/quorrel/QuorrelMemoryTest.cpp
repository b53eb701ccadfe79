// Quorrel's memory does not grow with the number of free ranges: a bitmap of
// alternating bits gives a range per two blocks, and the tool counts them in
// one pass and prints them in the next instead of holding them all.
#include "HfsImageBuilder.h"
#include "ToolRun.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace quorrel_test;

namespace {

constexpr std::uint32_t kBlockSize = 512;
constexpr std::uint32_t kBitmapStart = 8;  // block of the allocation file

// An HFS+ volume of `totalBlocks` 512-byte blocks whose bitmap marks every
// other block in use after the header and the bitmap itself. Only the first
// blocks are written; the rest of the image is a hole.
void writeAlternatingVolume(const std::string& path, std::uint32_t totalBlocks) {
  const std::uint32_t bitmapBytes = totalBlocks / 8;
  const std::uint32_t bitmapBlocks = (bitmapBytes + kBlockSize - 1) / kBlockSize;
  const std::uint32_t usedBytes = (kBitmapStart + bitmapBlocks + 7) / 8;
  std::vector<std::uint8_t> head((kBitmapStart + bitmapBlocks) * kBlockSize, 0);
  putBe16(head, hfs_field::kHeader, 0x482B);
  putBe16(head, hfs_field::kVersion, 4);
  putBe32(head, hfs_field::kBlockSize, kBlockSize);
  putBe32(head, hfs_field::kTotalBlocks, totalBlocks);
  putBe64(head, hfs_field::kAllocationLogicalSize, bitmapBytes);
  putBe32(head, hfs_field::kAllocationTotalBlocks, bitmapBlocks);
  putBe32(head, hfs_field::kAllocationExtents, kBitmapStart);
  putBe32(head, hfs_field::kAllocationExtents + 4, bitmapBlocks);
  for (std::uint32_t at = 0; at < bitmapBytes; ++at)
    head[kBitmapStart * kBlockSize + at] = at < usedBytes ? 0xFF : 0xAA;
  writeFile(path, head);
  std::filesystem::resize_file(path, std::uint64_t{totalBlocks} * kBlockSize);
}

// The free-range line for that volume: every odd block after the used ones.
std::string expectedBlankspace(std::uint32_t totalBlocks) {
  const std::uint32_t bitmapBlocks = (totalBlocks / 8 + kBlockSize - 1) / kBlockSize;
  const std::uint64_t firstFree = (kBitmapStart + bitmapBlocks + 7) / 8 * 8 + 1;
  const auto field = [](std::uint64_t value) {
    std::string text = std::to_string(value);
    return std::string(20 - text.size(), '0') + text;
  };
  std::string line = "VDB,Blankspace" + field((totalBlocks - firstFree + 1) / 2);
  for (std::uint64_t block = firstFree; block < totalBlocks; block += 2)
    line += field(block) + field(1);
  return line;
}

TEST(QuorrelMemory, StaysFlatForAMillionFreeRanges) {
  const ScratchFolder scratch;
  const std::string folder = scratch.path();
  const std::uint32_t smallBlocks = 8192;
  const std::uint32_t largeBlocks = 1u << 21;  // about a million ranges, 16 MiB as a list
  writeAlternatingVolume(folder + "/small.img", smallBlocks);
  writeAlternatingVolume(folder + "/large.img", largeBlocks);
  const ToolResult small = runTool({bundledQuorrel(), folder + "/small.img"});
  const ToolResult large = runTool({bundledQuorrel(), folder + "/large.img"});

  for (const auto& [result, blocks] :
       {std::pair{&small, smallBlocks}, std::pair{&large, largeBlocks}}) {
    EXPECT_EQ(result->exitStatus, 0);
    ASSERT_EQ(result->lines.size(), 5u);
    EXPECT_EQ(result->lines[2], "VDB,totalBlocks," + std::to_string(blocks));
    EXPECT_TRUE(result->lines[3] == expectedBlankspace(blocks)) << "the free-range line differs";
    EXPECT_EQ(result->lines[4], "Quorrel,COMPLETED");
  }
  EXPECT_LT(large.maxResidentKiB - small.maxResidentKiB, 4 * 1024)
      << "peak memory grew from " << small.maxResidentKiB << " KiB to " << large.maxResidentKiB
      << " KiB";
}

}  // namespace
