// VDI (VirtualBox disk images): the header after the 64-byte text line, with
// the offsets of the block map and of the data, the block size and the count
// of blocks the image holds. The image ends after its last allocated block;
// the block map must name no block past that count. The disk's contents are
// not checked, so the scan goes on inside.
#include "ParserList.h"
#include "../Bytes.h"
#include "../Cursor.h"

namespace mennick {
namespace vdi {
namespace {

constexpr size_t kHeaderEnd = 0x188;
constexpr uint32_t kMagic = 0xBEDA107F, kFree = 0xFFFFFFFF, kZero = 0xFFFFFFFE;
constexpr uint32_t kMaxBlockSize = 1u << 30;
constexpr size_t kMapPiece = 16 * 1024;

}  // namespace
}  // namespace vdi

Found ParseVdi(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  const uint8_t* h = c.peek(vdi::kHeaderEnd);
  if (!h || le32(h + 0x40) != vdi::kMagic || le16(h + 0x46) != 1) return {};  // version 1.x
  const uint32_t mapAt = le32(h + 0x154), dataAt = le32(h + 0x158);
  const uint32_t blockSize = le32(h + 0x178), extra = le32(h + 0x17C);
  const uint32_t blocks = le32(h + 0x180), allocated = le32(h + 0x184);
  if (mapAt < vdi::kHeaderEnd || dataAt < mapAt + 4ull * blocks || blockSize == 0 ||
      blockSize > vdi::kMaxBlockSize || extra > vdi::kMaxBlockSize || allocated > blocks)
    return {};
  const uint64_t length = dataAt + uint64_t{allocated} * (blockSize + extra);
  if (!c.holds(length) || !c.seek(mapAt)) return {};
  for (uint32_t done = 0; done < blocks;) {
    const uint32_t n = std::min<uint32_t>(blocks - done, vdi::kMapPiece / 4);
    const uint8_t* map = c.peek(4u * n);
    if (!map) return {};
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t block = le32(map + 4 * i);
      if (block >= allocated && block != vdi::kFree && block != vdi::kZero) return {};
    }
    c.skip(4u * n);
    done += n;
  }
  return {length, "VDI", false};
}

}  // namespace mennick
