/*
 * Maps the free allocation blocks of an HFS+ or HFSX volume that lies at device byte 0 or inside
 * an HFS wrapper. readHfsMap finds the volume, through embeddedVolume for a wrapper, and
 * readVolumeHeader checks its header and collects the allocation file's extents. The returned
 * walkFree reads that bitmap again on every call, in chunks of up to 1 MiB, and reports each clear
 * bit as a free block in ascending order.
 */
#include "HfsReader.h"

#include <algorithm>
#include <array>

namespace quorrel {

namespace {

constexpr std::uint16_t kHfsSignature = 0x4244;      // "BD"
constexpr std::uint16_t kHfsPlusSignature = 0x482B;  // "H+"
constexpr std::uint16_t kHfsxSignature = 0x4858;     // "HX"
constexpr std::size_t kForkExtentCount = 8;
constexpr std::size_t kAllocationForkOffset = 112;
constexpr std::size_t kChunkBytes = 1024 * 1024;

[[noreturn]] void damagedHfs(const std::string& what) {
  throw VolumeError("damaged HFS+ volume: " + what);
}

struct Extent {
  std::uint64_t startBlock = 0;
  std::uint64_t blockCount = 0;
};

struct HfsPlusVolume {
  std::uint64_t offset = 0;  // byte offset of the volume on the device
  std::uint64_t blockSize = 0;
  std::uint64_t totalBlocks = 0;
  std::vector<Extent> bitmapExtents;
};

// Where the HFS+ volume inside an HFS wrapper begins, in bytes, and how long its space is.
std::pair<std::uint64_t, std::uint64_t> embeddedVolume(ByteSpan mdb) {
  // The wrapper must name an embedded HFS+ volume in this field; a plain HFS volume is refused.
  if (be16(mdb, 124) != kHfsPlusSignature)
    throw VolumeError("HFS volume without an embedded HFS+ volume: only HFS+ is mapped");
  const std::uint64_t wrapperBlockSize = be32(mdb, 20);
  if (wrapperBlockSize == 0 || wrapperBlockSize % 512 != 0)
    throw VolumeError("damaged HFS wrapper: allocation block size is " +
                      std::to_string(wrapperBlockSize));
  const std::uint64_t firstBlockSector = be16(mdb, 28);
  const std::uint64_t wrapperBlocks = be16(mdb, 18);
  const std::uint64_t embedStart = be16(mdb, 126);
  const std::uint64_t embedCount = be16(mdb, 128);
  if (embedCount == 0 || embedStart + embedCount > wrapperBlocks)
    throw VolumeError("damaged HFS wrapper: the embedded volume lies outside the wrapper");
  // Offset = the first allocation block's sector × 512 plus the embedded start in wrapper blocks:
  // sector 16, start 10 and 4096-byte blocks give 8192 + 40960 = 49152.
  return {firstBlockSector * 512 + embedStart * wrapperBlockSize, embedCount * wrapperBlockSize};
}

HfsPlusVolume readVolumeHeader(ByteSpan header, std::uint64_t offset, std::uint64_t room) {
  const std::uint16_t signature = be16(header, 0);
  const std::uint16_t version = be16(header, 2);
  if (!(signature == kHfsPlusSignature && version == 4) &&
      !(signature == kHfsxSignature && version == 5))
    damagedHfs("unknown volume header signature or version " + std::to_string(version));
  HfsPlusVolume v;
  v.offset = offset;
  v.blockSize = be32(header, 40);
  if (v.blockSize < 512 || !isPowerOfTwo(v.blockSize))
    damagedHfs("allocation block size is " + std::to_string(v.blockSize));
  v.totalBlocks = be32(header, 44);
  if (v.totalBlocks == 0) damagedHfs("the volume has no allocation blocks");
  // room is the device size for a plain volume and the wrapper's embedded space otherwise.
  if (v.totalBlocks * v.blockSize > room)
    damagedHfs("the volume is " + std::to_string(v.totalBlocks * v.blockSize) +
               " bytes but its space holds only " + std::to_string(room));

  const std::uint64_t logicalSize = be64(header, kAllocationForkOffset);
  const std::uint64_t forkBlocks = be32(header, kAllocationForkOffset + 12);
  std::uint64_t extentBlocks = 0;
  // The header's fork record lists up to eight extents of the allocation file, and a zero block
  // count ends the list.
  for (std::size_t i = 0; i < kForkExtentCount; ++i) {
    const std::size_t at = kAllocationForkOffset + 16 + i * 8;
    const Extent e{be32(header, at), be32(header, at + 4)};
    if (e.blockCount == 0) break;
    // The bound is written as a subtraction so that a huge start plus count cannot wrap past it.
    if (e.startBlock >= v.totalBlocks || e.blockCount > v.totalBlocks - e.startBlock)
      damagedHfs("an allocation file extent lies outside the volume");
    v.bitmapExtents.push_back(e);
    extentBlocks += e.blockCount;
  }
  // Blocks beyond these extents would lie in the extents overflow file, so such a volume is
  // refused rather than partly read.
  if (forkBlocks > extentBlocks)
    throw VolumeError(
        "the allocation file continues in the extents overflow file, which is not read");
  const std::uint64_t bitmapBytes = (v.totalBlocks + 7) / 8;
  // The bitmap needs one bit per block, rounded up: 1003 blocks need 126 bytes. The fork's logical
  // size must cover that and must fit in the extents' blocks.
  if (logicalSize < bitmapBytes || (logicalSize + v.blockSize - 1) / v.blockSize > extentBlocks)
    damagedHfs("the allocation file is too small for the volume");
  return v;
}

void walkFreeBlocks(Device& device, const HfsPlusVolume& v, FreeRangeJoiner& free) {
  std::vector<std::uint8_t> chunk;
  std::uint64_t block = 0;  // block whose bit comes next
  for (const Extent& e : v.bitmapExtents) {
    const std::uint64_t extentOffset = v.offset + e.startBlock * v.blockSize;
    const std::uint64_t extentBytes = e.blockCount * v.blockSize;
    for (std::uint64_t done = 0; done < extentBytes && block < v.totalBlocks;
         done += chunk.size()) {
      // The walk never reads more bytes than the remaining blocks need, so no bytes past the last
      // block's bit are read.
      const std::uint64_t wanted =
          std::min<std::uint64_t>((v.totalBlocks - block + 7) / 8, extentBytes - done);
      chunk.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kChunkBytes, wanted)));
      device.read(extentOffset + done, chunk);
      for (const std::uint8_t bits : chunk) {
        const std::uint64_t blocksHere = std::min<std::uint64_t>(8, v.totalBlocks - block);
        // A zero byte adds eight free blocks at once; a 0xFF byte has no free blocks and is
        // skipped.
        if (bits == 0 && blocksHere == 8) {
          free.add(v.offset + block * v.blockSize, 8 * v.blockSize);
        } else if (bits != 0xFF) {
          // Bit 7 is the byte's first block. In a last, partial byte only existing blocks are
          // checked: with 1003 blocks, the byte at block 1000 checks 3 bits.
          for (std::uint64_t bit = 0; bit < blocksHere; ++bit)
            if ((bits & (0x80 >> bit)) == 0)
              free.add(v.offset + (block + bit) * v.blockSize, v.blockSize);
        }
        block += blocksHere;
      }
    }
  }
}

}  // namespace

bool looksLikeHfs(ByteSpan header) {
  if (header.size() < 2) return false;
  const std::uint16_t signature = be16(header, 0);
  return signature == kHfsSignature || signature == kHfsPlusSignature ||
         signature == kHfsxSignature;
}

VolumeMap readHfsMap(Device& device, ByteSpan header) {
  std::uint64_t offset = 0;
  std::uint64_t room = device.size();
  std::array<std::uint8_t, kHfsHeaderSize> embeddedHeader{};
  if (be16(header, 0) == kHfsSignature) {
    const auto [start, length] = embeddedVolume(header);
    if (!device.holds(start, length))
      throw VolumeError(
          "damaged HFS wrapper: the embedded volume reaches past the end of the device");
    offset = start;
    room = length;
    // The embedded volume's header lies at the same offset into it as a plain volume's header and
    // replaces the wrapper's header.
    device.read(offset + kHfsHeaderOffset, embeddedHeader);
    header = embeddedHeader;
  }
  const HfsPlusVolume v = readVolumeHeader(header, offset, room);
  VolumeMap map;
  map.blockSize = v.blockSize;
  map.embeddedStart = offset / 512;
  map.totalBlocks = v.totalBlocks;
  // The closure copies v, including its extent list, and holds device by reference, so the device
  // must outlive the map.
  map.walkFree = [&device, v](FreeRangeJoiner& free) { walkFreeBlocks(device, v, free); };
  return map;
}

}  // namespace quorrel
