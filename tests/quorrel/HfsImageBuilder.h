#pragma once
#include <cstdint>
#include <vector>

namespace quorrel_test {

// Writes small HFS+ volumes for the tests: a volume header, an allocation file laid out in
// the given extents and the given blocks marked as in use. Nothing else of a real volume
// (catalog, journal) is written; the map needs only these.
struct BlockRun {
  std::uint32_t start = 0;
  std::uint32_t count = 0;
};

struct HfsPlusLayout {
  std::uint32_t blockSize = 4096;
  std::uint32_t totalBlocks = 0;
  bool hfsx = false;
  std::vector<BlockRun> allocationFileExtents;  // at most eight
  std::vector<BlockRun> usedBlocks;  // every block marked in use, header and bitmap included
};

// Field offsets of the volume header, from the start of the volume, for tests that damage them.
namespace hfs_field {
constexpr std::size_t kHeader = 1024;
constexpr std::size_t kVersion = kHeader + 2;
constexpr std::size_t kBlockSize = kHeader + 40;
constexpr std::size_t kTotalBlocks = kHeader + 44;
constexpr std::size_t kAllocationLogicalSize = kHeader + 112;
constexpr std::size_t kAllocationTotalBlocks = kHeader + 124;
constexpr std::size_t kAllocationExtents = kHeader + 128;  // eight (start, count) pairs of 32 bits
// The HFS wrapper's master directory block.
constexpr std::size_t kEmbedSignature = kHeader + 124;
constexpr std::size_t kEmbedStart = kHeader + 126;
constexpr std::size_t kEmbedCount = kHeader + 128;
}  // namespace hfs_field

std::vector<std::uint8_t> buildHfsPlusVolume(const HfsPlusLayout& layout);

// An HFS volume whose allocation blocks (of `wrapperBlockSize` bytes, the first at sector
// `firstBlockSector`) hold `embedded` from block `embedStartBlock` on, with `spareBlocks`
// more blocks after it.
struct HfsWrapper {
  std::uint32_t wrapperBlockSize = 4096;
  std::uint16_t firstBlockSector = 16;
  std::uint16_t embedStartBlock = 2;
  std::uint16_t spareBlocks = 1;
};
std::vector<std::uint8_t> wrapInHfs(const std::vector<std::uint8_t>& embedded,
                                    const HfsWrapper& wrapper);

void putBe16(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint16_t value);
void putBe32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value);
void putBe64(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint64_t value);

}  // namespace quorrel_test
