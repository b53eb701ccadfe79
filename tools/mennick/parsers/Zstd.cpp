// ZSTD: a walk over the frame header and the chain of block headers, each
// with its type and size (no block larger than the frame's window or
// 128 KiB), to the block marked last and the content checksum that may
// follow it. Frames and skippable frames that follow one another directly
// make one file. Checked: the chain of block headers.
#include "ParserList.h"
#include "SkippableFrame.h"
#include "StreamFeed.h"
#include "../Bytes.h"
#include "../Cursor.h"

namespace mennick {
namespace zstd {
namespace {

constexpr uint32_t kFrameMagic = 0xFD2FB528;
constexpr uint32_t kZstdLargestBlock = 128 * 1024;
constexpr uint64_t kMaxBlocks = 1ull << 26;

// Moves past one frame; false when none starts at the cursor.
bool skipFrame(Cursor& c) {
  const uint8_t* h = c.peek(6);
  if (!h || le32(h) != kFrameMagic) return false;
  const uint8_t descriptor = h[4];
  if (descriptor & 0x08) return false;  // the reserved bit
  const bool singleSegment = descriptor & 0x20, checksum = descriptor & 0x04;
  static constexpr uint8_t kDictionaryBytes[4] = {0, 1, 2, 4};
  static constexpr uint8_t kContentSizeBytes[4] = {0, 2, 4, 8};
  const unsigned contentSize =
      descriptor >> 6 == 0 && singleSegment ? 1 : kContentSizeBytes[descriptor >> 6];
  uint64_t blockLimit = kZstdLargestBlock;
  if (!singleSegment) {
    const uint8_t window = h[5];
    const unsigned exponent = 10 + (window >> 3);
    if (exponent > 41) return false;
    if (exponent < 17) blockLimit = (1ull << exponent) + ((1ull << exponent) >> 3) * (window & 7);
  }
  if (!c.skip(5u + !singleSegment + kDictionaryBytes[descriptor & 3] + contentSize)) return false;
  for (uint64_t blocks = 0; blocks < kMaxBlocks; ++blocks) {
    const uint8_t* b = c.peek(3);
    if (!b) return false;
    const uint32_t header = b[0] | b[1] << 8 | b[2] << 16;
    const unsigned type = header >> 1 & 3;
    const uint32_t size = header >> 3;
    if (type == 3 || (type != 1 && size > blockLimit)) return false;
    if (!c.skip(3u + (type == 1 ? 1 : size))) return false;
    if (header & 1) return c.skip(checksum ? 4 : 0);
  }
  return false;
}

}  // namespace
}  // namespace zstd

Found ParseZstd(Source& source, uint64_t start, uint64_t maxLength) {
  return WalkStreams(source, start, maxLength, "ZSTD", [](Cursor& c, bool first) {
    return zstd::skipFrame(c) || (!first && SkipSkippableFrame(c));
  });
}

}  // namespace mennick
