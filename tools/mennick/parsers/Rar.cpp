// RAR archives, versions 4 and 5: a walk over the blocks, each checked by its
// header CRC and skipped with the data it announces, up to the block that
// ends the archive. Checked: the chain of blocks, each header by its CRC.
#include "ParserList.h"
#include "Crc32.h"
#include "../Bytes.h"
#include "../Cursor.h"

#include <cstring>

namespace mennick {
namespace rar {
namespace {

constexpr uint32_t kMaxBlocks = 1u << 22;
constexpr uint64_t kMaxHeader = 60000;  // far above real headers, within one cursor peek
constexpr uint8_t kRar4File = 0x74, kRar4End = 0x7B;
constexpr uint64_t kRar5End = 5;
constexpr uint16_t kRar4HasData = 0x8000, kRar4LargeFile = 0x0100;

Found walkRar4(Cursor& c) {
  c.skip(7);
  for (uint32_t blocks = 0; blocks < kMaxBlocks; ++blocks) {
    const uint8_t* h = c.peek(7);
    if (!h) return {};
    const uint8_t type = h[2];
    const uint16_t flags = le16(h + 3), headerSize = le16(h + 5);
    if (type < 0x72 || type > kRar4End || headerSize < 7) return {};
    const uint8_t* header = c.peek(headerSize);
    if (!header || (Crc32(header + 2, headerSize - 2u) & 0xFFFF) != le16(header)) return {};
    uint64_t data = 0;
    if ((flags & kRar4HasData) || type == kRar4File) {
      if (headerSize < 11) return {};
      data = le32(header + 7);
      if (type == kRar4File && (flags & kRar4LargeFile) && headerSize >= 36)
        data |= uint64_t(le32(header + 32)) << 32;
    }
    if (!c.skip(headerSize) || !c.skip(data)) return {};
    if (type == kRar4End) return {c.pos(), "RAR", true};
  }
  return {};
}

// A RAR 5 variable-length number; false when it runs past `end` or 10 bytes.
bool readVint(const uint8_t*& p, const uint8_t* end, uint64_t& value) {
  value = 0;
  for (int shift = 0; p < end && shift < 70; shift += 7) {
    uint8_t b = *p++;
    value |= uint64_t(b & 0x7F) << shift;
    if (!(b & 0x80)) return true;
  }
  return false;
}

Found walkRar5(Cursor& c) {
  c.skip(8);
  for (uint32_t blocks = 0; blocks < kMaxBlocks; ++blocks) {
    const uint8_t* h = c.peek(7);
    if (!h) return {};
    const uint8_t* p = h + 4;
    uint64_t headerSize = 0;
    if (!readVint(p, h + 7, headerSize) || headerSize == 0 || headerSize > kMaxHeader) return {};
    const size_t sizeBytes = static_cast<size_t>(p - h - 4);
    const uint8_t* block = c.peek(4 + sizeBytes + static_cast<size_t>(headerSize));
    if (!block || Crc32(block + 4, sizeBytes + static_cast<size_t>(headerSize)) != le32(block))
      return {};
    p = block + 4 + sizeBytes;
    const uint8_t* end = p + headerSize;
    uint64_t type = 0, flags = 0, extra = 0, data = 0;
    if (!readVint(p, end, type) || !readVint(p, end, flags)) return {};
    if ((flags & 1) && !readVint(p, end, extra)) return {};
    if ((flags & 2) && !readVint(p, end, data)) return {};
    if (!c.skip(4 + sizeBytes + headerSize) || !c.skip(data)) return {};
    if (type == kRar5End) return {c.pos(), "RAR", true};
  }
  return {};
}

}  // namespace
}  // namespace rar

Found ParseRar(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  const uint8_t* h = c.peek(8);
  if (!h || std::memcmp(h, "Rar!\x1A\x07", 6) != 0) return {};
  if (h[6] == 0) return rar::walkRar4(c);
  if (h[6] == 1 && h[7] == 0) return rar::walkRar5(c);
  return {};
}

}  // namespace mennick
