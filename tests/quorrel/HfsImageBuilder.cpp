/*
 * Builds byte images of HFS+ volumes and HFS wrappers for the tests. buildHfsPlusVolume starts
 * from a zero-filled volume of blockSize × totalBlocks bytes, writes the header's signature,
 * version and sizes, and builds an allocation bitmap from the used runs. It then copies that
 * bitmap, slice by slice, into the blocks of the extents it records in the header. wrapInHfs lays
 * such a volume into a larger zeroed image behind an HFS master directory block that points at it.
 * All fields are written big-endian through putBe, which checks bounds with at().
 */
#include "HfsImageBuilder.h"

#include <algorithm>
#include <stdexcept>

namespace quorrel_test {

namespace {
// Writes the low byte at the last index and shifts right, so the most significant byte comes
// first: putBe<2> of 0x1234 puts 0x12 at `offset` and 0x34 at offset + 1. An out-of-range byte
// throws std::out_of_range.
template <int Bytes>
void putBe(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint64_t value) {
  for (int i = Bytes - 1; i >= 0; --i, value >>= 8)
    bytes.at(offset + static_cast<std::size_t>(i)) = static_cast<std::uint8_t>(value & 0xFF);
}
}  // namespace

void putBe16(std::vector<std::uint8_t>& b, std::size_t o, std::uint16_t v) { putBe<2>(b, o, v); }
void putBe32(std::vector<std::uint8_t>& b, std::size_t o, std::uint32_t v) { putBe<4>(b, o, v); }
void putBe64(std::vector<std::uint8_t>& b, std::size_t o, std::uint64_t v) { putBe<8>(b, o, v); }

std::vector<std::uint8_t> buildHfsPlusVolume(const HfsPlusLayout& layout) {
  const std::uint64_t blockSize = layout.blockSize;
  std::vector<std::uint8_t> volume(static_cast<std::size_t>(blockSize * layout.totalBlocks), 0);
  using namespace hfs_field;
  // `hfsx` picks both the signature and the version written.
  putBe16(volume, kHeader, layout.hfsx ? 0x4858 : 0x482B);
  putBe16(volume, kVersion, layout.hfsx ? 5 : 4);
  putBe32(volume, kBlockSize, layout.blockSize);
  putBe32(volume, kTotalBlocks, layout.totalBlocks);

  // The allocation file's bytes, then spread over its extents.
  std::vector<std::uint8_t> bitmap;
  std::uint32_t fileBlocks = 0;
  for (const BlockRun& extent : layout.allocationFileExtents) fileBlocks += extent.count;
  // The bitmap fills the extents' whole blocks, so any bytes past the logical size stay zero.
  bitmap.assign(static_cast<std::size_t>(fileBlocks * blockSize), 0);
  // One bit per block, rounded up: 61 blocks need 8 bytes.
  const std::uint64_t logicalSize = (layout.totalBlocks + 7) / 8;
  if (logicalSize > bitmap.size())
    throw std::logic_error("allocation file extents too small for the volume");
  // Bits run from the top bit down: block 0 sets 0x80 of byte 0, and block 9 sets 0x40 of byte 1.
  // A used block past the bitmap throws through at().
  for (const BlockRun& run : layout.usedBlocks)
    for (std::uint32_t block = run.start; block < run.start + run.count; ++block)
      bitmap.at(block / 8) |= static_cast<std::uint8_t>(0x80 >> (block % 8));
  std::size_t copied = 0;
  // Extent i is recorded at kAllocationExtents + i * 8, and it receives the next `count *
  // blockSize` bytes of the bitmap in order.
  for (std::size_t i = 0; i < layout.allocationFileExtents.size(); ++i) {
    const BlockRun& extent = layout.allocationFileExtents[i];
    putBe32(volume, kAllocationExtents + i * 8, extent.start);
    putBe32(volume, kAllocationExtents + i * 8 + 4, extent.count);
    const std::size_t bytes = static_cast<std::size_t>(extent.count * blockSize);
    std::copy_n(bitmap.begin() + static_cast<std::ptrdiff_t>(copied), bytes,
                volume.begin() + static_cast<std::ptrdiff_t>(extent.start * blockSize));
    copied += bytes;
  }
  putBe64(volume, kAllocationLogicalSize, logicalSize);
  putBe32(volume, kAllocationTotalBlocks, fileBlocks);
  return volume;
}

// With the defaults and the tests' 61-block volume of 4096-byte blocks, embedBlocks is 61 and
// wrapperBlocks is 2 + 61 + 1 = 64. The blocks begin at 16 × 512 = 8192, and the image has 1024
// bytes more at the end.
std::vector<std::uint8_t> wrapInHfs(const std::vector<std::uint8_t>& embedded,
                                    const HfsWrapper& wrapper) {
  const std::size_t blockSize = wrapper.wrapperBlockSize;
  const std::size_t embedBlocks = (embedded.size() + blockSize - 1) / blockSize;
  const std::size_t wrapperBlocks = wrapper.embedStartBlock + embedBlocks + wrapper.spareBlocks;
  const std::size_t firstBlock = std::size_t{wrapper.firstBlockSector} * 512;
  std::vector<std::uint8_t> image(firstBlock + wrapperBlocks * blockSize + 1024, 0);
  using namespace hfs_field;
  putBe16(image, kHeader, 0x4244);
  // Block counts go into 16-bit fields, so a count above 65535 is stored truncated.
  putBe16(image, kHeader + 18, static_cast<std::uint16_t>(wrapperBlocks));
  putBe32(image, kHeader + 20, wrapper.wrapperBlockSize);
  putBe16(image, kHeader + 28, wrapper.firstBlockSector);
  putBe16(image, kEmbedSignature, 0x482B);
  putBe16(image, kEmbedStart, wrapper.embedStartBlock);
  putBe16(image, kEmbedCount, static_cast<std::uint16_t>(embedBlocks));
  // The embedded volume starts at firstBlock + embedStartBlock × blockSize: 8192 + 2 × 4096 =
  // 16384 with the defaults.
  std::copy(embedded.begin(), embedded.end(),
            image.begin() +
                static_cast<std::ptrdiff_t>(firstBlock + wrapper.embedStartBlock * blockSize));
  return image;
}

}  // namespace quorrel_test
