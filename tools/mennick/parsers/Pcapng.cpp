// Packet captures of the "next generation" layout: blocks that each give
// their length at both ends, in sections that each open with a section
// header block stating their byte order. The file ends after the last block
// whose two lengths agree. Checked: every block, by its two lengths. Past
// unreadable sectors the walk goes on at the first block on the file's
// grid of 4 bytes within 1 MiB of their end whose two lengths agree; where
// none does, the file is cut short there.
#include "ParserList.h"
#include "PastHoles.h"
#include "../Bytes.h"
#include "../Cursor.h"

namespace mennick {
namespace pcapng {
namespace {

constexpr uint32_t kSectionHeader = 0x0A0D0D0A;
constexpr uint32_t kByteOrderMagic = 0x1A2B3C4D;
constexpr uint32_t kLargestBlock = 64 * 1024 * 1024;
// Past a hole the walk looks this far for the next block.
constexpr uint64_t kBlockReach = 1 << 20;

// Whether a section header opens at the cursor (`little`: its byte order).
bool opensSection(const uint8_t* b, bool& little) {
  if (le32(b) != kSectionHeader) return false;  // the type reads the same in either order
  const bool inLittle = le32(b + 8) == kByteOrderMagic, inBig = be32(b + 8) == kByteOrderMagic;
  if (inLittle || inBig) little = inLittle;
  return inLittle || inBig;
}

// Moves past the block at the cursor, where its two lengths agree (a
// section header's byte order sets `little`); `first`: it must open a section.
bool readBlock(Cursor& c, bool& little, bool first) {
  const uint8_t* b = c.peek(12);
  if (!b || (le32(b) == kSectionHeader && !opensSection(b, little)) ||
      (first && le32(b) != kSectionHeader))
    return false;
  const uint32_t type = little ? le32(b) : be32(b);
  const uint32_t length = little ? le32(b + 4) : be32(b + 4);
  if (type == 0 || length < 12 || length % 4 != 0 || length > kLargestBlock) return false;
  const uint64_t at = c.pos();
  const uint8_t* tail = c.seek(at + length - 4) ? c.peek(4) : nullptr;
  return tail && (little ? le32(tail) : be32(tail)) == length && c.skip(4);
}

}  // namespace
}  // namespace pcapng

Found ParsePcapng(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  bool little = true;
  uint64_t end = 0;
  for (;;) {
    const uint64_t at = c.pos();
    c.beginReads();
    if (pcapng::readBlock(c, little, end == 0)) {
      end = c.pos();
      continue;
    }
    const uint64_t past = end ? PastHole(c, at, c.readTo()) : Cursor::kNoHole;
    if (FindPlace(c, past, pcapng::kBlockReach, [&](uint64_t place) {
          return place % 4 == 0 && pcapng::readBlock(c, little, false);
        }))
      continue;
    Found found{end, "PCAPNG", true};
    found.cutShort = past != Cursor::kNoHole;
    return end ? found : Found{};
  }
}

}  // namespace mennick
