// Microsoft cabinets: the header gives the cabinet's size; the walk checks
// the folder entries and every folder's chain of data blocks, which must end
// within that size. Where the last block ends exactly at it, the cabinet's
// bytes are all accounted for.
#include "ParserList.h"
#include "../Bytes.h"
#include "../Cursor.h"

#include <algorithm>
#include <cstring>

namespace mennick {
namespace cab {
namespace {

constexpr size_t kHeader = 36;
constexpr uint16_t kHasPrevious = 0x0001, kHasNext = 0x0002, kReservePresent = 0x0004;
constexpr uint32_t kLargestBlock = 32768 + 6144;

}  // namespace
}  // namespace cab

Found ParseCab(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  const uint8_t* h = c.peek(cab::kHeader);
  if (!h || std::memcmp(h, "MSCF\0\0\0\0", 8) != 0 || le32(h + 12) != 0 || le32(h + 20) != 0 ||
      h[25] != 1 || h[24] > 3)
    return {};
  const uint32_t size = le32(h + 8), filesAt = le32(h + 16);
  const uint16_t folders = le16(h + 26), files = le16(h + 28), flags = le16(h + 30);
  if (folders == 0 || files == 0 || filesAt >= size || size <= cab::kHeader || !c.holds(size))
    return {};
  // a cabinet of a set names its neighbours before its folders; its size alone counts
  if (flags & (cab::kHasPrevious | cab::kHasNext)) return {size, "CAB", false};
  uint64_t at = cab::kHeader;
  uint32_t folderReserve = 0, blockReserve = 0;
  if (flags & cab::kReservePresent) {
    const uint8_t* r = c.seek(cab::kHeader) ? c.peek(4) : nullptr;
    if (!r) return {};
    folderReserve = r[2];
    blockReserve = r[3];
    at += 4 + le16(r);
  }
  uint64_t blocksEnd = 0, blocksWalked = 0;
  for (uint16_t f = 0; f < folders; ++f) {
    const uint64_t folderAt = at + uint64_t{f} * (8 + folderReserve);
    const uint8_t* folder = c.seek(folderAt) ? c.peek(8) : nullptr;
    if (!folder) return {};
    uint64_t block = le32(folder);
    const uint16_t blocks = le16(folder + 4);
    for (uint16_t b = 0; b < blocks; ++b) {
      const uint8_t* d = c.seek(block) ? c.peek(8) : nullptr;
      // the blocks of a sound cabinet are distinct: more than it holds is a loop
      if (!d || le16(d + 4) > cab::kLargestBlock || le16(d + 6) > 32768 ||
          ++blocksWalked > size / 8)
        return {};
      block += 8 + blockReserve + le16(d + 4);
      if (block > size) return {};
    }
    blocksEnd = std::max(blocksEnd, block);
  }
  return {size, "CAB", blocksEnd == size};
}

}  // namespace mennick
