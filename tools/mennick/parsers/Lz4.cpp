// LZ4 frames: the frame descriptor, checked by its header checksum, then the
// chain of block sizes (none larger than the frame's largest block) to the
// end mark and the content checksum that may follow it. Frames and skippable
// frames that follow one another directly make one file.
#include "ParserList.h"
#include "SkippableFrame.h"
#include "StreamFeed.h"
#include "XxHash32.h"
#include "../Bytes.h"
#include "../Cursor.h"

namespace mennick {
namespace {

constexpr uint32_t kFrameMagic = 0x184D2204;
constexpr uint64_t kMaxBlocks = 1ull << 26;

bool skipFrame(Cursor& c) {
  const uint8_t* h = c.peek(7);
  if (!h || le32(h) != kFrameMagic) return false;
  const uint8_t flags = h[4], blockDescriptor = h[5];
  if (flags >> 6 != 1 || (flags & 0x02) || (blockDescriptor & 0x8F)) return false;
  const unsigned sizeCode = blockDescriptor >> 4 & 7;
  if (sizeCode < 4) return false;
  const uint32_t largestBlock = 1u << (8 + 2 * sizeCode);
  const bool blockChecksum = flags & 0x10, contentSize = flags & 0x08,
             contentChecksum = flags & 0x04, dictionary = flags & 0x01;
  const size_t descriptorLength = 2u + (contentSize ? 8 : 0) + (dictionary ? 4 : 0);
  const uint8_t* d = c.peek(4 + descriptorLength + 1);
  if (!d || (XxHash32(d + 4, descriptorLength, 0) >> 8 & 0xFF) != d[4 + descriptorLength])
    return false;
  if (!c.skip(4 + descriptorLength + 1)) return false;
  for (uint64_t blocks = 0; blocks < kMaxBlocks; ++blocks) {
    uint32_t size = 0;
    if (!c.le32(size)) return false;
    if (size == 0) return c.skip(contentChecksum ? 4 : 0);
    size &= 0x7FFFFFFF;  // the top bit marks a block stored as it is
    if (size > largestBlock || !c.skip(size + (blockChecksum ? 4u : 0u))) return false;
  }
  return false;
}

}  // namespace

Found ParseLz4(Source& source, uint64_t start, uint64_t maxLength) {
  return WalkStreams(source, start, maxLength, "LZ4", [](Cursor& c, bool first) {
    return skipFrame(c) || (!first && SkipSkippableFrame(c));
  });
}

}  // namespace mennick
