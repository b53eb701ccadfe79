#include "IndirectBlocks.h"

#include "Bytes.h"

namespace mennick {
namespace indirect_blocks {
namespace {

constexpr uint64_t kBlockSizes[] = {1024, 2048, 4096};
constexpr uint64_t kDirectBlocks = 12;

// Whether the block at `at` holds what an indirect block holds: ascending
// 32-bit block numbers, then zeros (or zeros alone).
bool looksIndirect(Source& source, uint64_t at, uint64_t blockSize, std::vector<uint8_t>& block) {
  block.resize(blockSize);
  if (source.read(at, block.data(), blockSize) != blockSize) return false;
  uint32_t previous = 0;
  bool ended = false;
  for (size_t i = 0; i < blockSize; i += 4) {
    const uint32_t number = le32(block.data() + i);
    if (number == 0) {
      ended = true;
    } else if (ended || number <= previous) {
      return false;
    }
    previous = number;
  }
  return true;
}

// Calls place(k) with the block number, from the file's start, of each
// indirect block in order, until it returns false: after the direct blocks
// an indirect block and its n blocks; a doubly indirect block and n times an
// indirect block and its n blocks; a triply indirect block and n times a
// doubly indirect block with its n indirect blocks and theirs.
template <class Place>
void forEachIndirectBlock(uint64_t n, Place&& place) {
  uint64_t at = kDirectBlocks;
  auto indirect = [&] {
    if (!place(at)) return false;
    at += 1 + n;
    return true;
  };
  auto doubly = [&] {
    if (!place(at++)) return false;
    for (uint64_t i = 0; i < n; ++i)
      if (!indirect()) return false;
    return true;
  };
  if (!indirect() || !doubly() || !place(at++)) return;
  for (uint64_t i = 0; i < n; ++i)
    if (!doubly()) return;
}

}  // namespace
}  // namespace indirect_blocks

std::vector<Range> PiecesPastIndirectBlocks(Source& source, uint64_t start, uint64_t maxLength) {
  std::vector<uint8_t> block;
  for (uint64_t blockSize : indirect_blocks::kBlockSizes) {
    if (start % 512 != 0) break;
    std::vector<Range> pieces;
    uint64_t dataFrom = 0;  // in blocks from the file's start
    indirect_blocks::forEachIndirectBlock(blockSize / 4, [&](uint64_t at) {
      if ((at + 1) * blockSize > maxLength ||
          !indirect_blocks::looksIndirect(source, start + at * blockSize, blockSize, block))
        return false;
      if (at > dataFrom)
        pieces.push_back({start + dataFrom * blockSize, (at - dataFrom) * blockSize});
      dataFrom = at + 1;
      return true;
    });
    if (pieces.empty()) continue;
    pieces.push_back({start + dataFrom * blockSize, maxLength - dataFrom * blockSize});
    return pieces;
  }
  return {};
}

}  // namespace mennick
