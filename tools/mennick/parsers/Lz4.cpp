// LZ4 frames: the frame descriptor, checked by its header checksum, then the
// chain of block sizes (none larger than the frame's largest block) to the
// end mark and the content checksum that may follow it.
//
// LZ4 legacy frames: the magic, then blocks of a 32-bit compressed size and
// the compressed bytes, each block decoding on its own to 8 MiB, the last one
// to less; there is no end mark. Each block is decoded (into nothing) to check
// it: every match must reach back into what the block gave so far, and the
// block must close with literals exactly at its size. The frame ends after a
// block that decodes to less than 8 MiB; after a full block it ends where
// the next four bytes name no block that decodes (the next frame's magic,
// zeros, other data, the source's end).
//
// Frames of one kind that follow one another directly make one file (with
// skippable frames between LZ4 frames); a frame of the other kind that
// follows starts another file. Checked: the chain of blocks, and each
// legacy block decoded.
#include "ParserList.h"
#include "SkippableFrame.h"
#include "StreamFeed.h"
#include "XxHash32.h"
#include "../Bytes.h"
#include "../Cursor.h"

namespace mennick {
namespace lz4 {
namespace {

constexpr uint32_t kFrameMagic = 0x184D2204;
constexpr uint32_t kLegacyMagic = 0x184C2102;
constexpr uint64_t kMaxBlocks = 1ull << 26;
constexpr uint32_t kLegacyBlockOutput = 8u << 20;
// the most an LZ4 block of 8 MiB may take when it does not compress
constexpr uint32_t kLargestLegacyBlock = kLegacyBlockOutput + kLegacyBlockOutput / 255 + 16;
// a block's last match starts this far from its end at least, and its last
// literals are this many at least
constexpr uint64_t kLastMatchStart = 12, kLastLiterals = 5;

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

// Adds to `length` the bytes of its extension (each 255 says another follows),
// none at or past `end`.
bool readLengthExtension(Cursor& c, uint64_t end, uint64_t& length) {
  for (uint8_t b = 255; b == 255;) {
    if (c.pos() >= end || !c.u8(b)) return false;
    length += b;
  }
  return true;
}

// Decodes the LZ4 block of `size` bytes at the cursor without keeping what it
// gives, moving past it; `output` tells how many bytes it gave. False when the
// bytes are no block on their own.
bool checkBlock(Cursor& c, uint32_t size, uint64_t& output) {
  const uint64_t end = c.pos() + size;
  output = 0;
  bool matched = false;
  uint64_t lastMatchAt = 0, lastMatchEnd = 0;
  for (;;) {
    uint8_t token = 0;
    if (c.pos() >= end || !c.u8(token)) return false;
    uint64_t literals = token >> 4;
    if (literals == 15 && !readLengthExtension(c, end, literals)) return false;
    if (literals > end - c.pos() || !c.skip(literals)) return false;
    output += literals;
    if (c.pos() == end) break;
    uint16_t offset = 0;
    if (end - c.pos() < 2 || !c.le16(offset) || offset == 0 || offset > output) return false;
    uint64_t match = token & 15;
    if (match == 15 && !readLengthExtension(c, end, match)) return false;
    matched = true;
    lastMatchAt = output;
    output += match + 4;
    lastMatchEnd = output;
    if (output > kLegacyBlockOutput) return false;
  }
  if (output == 0 || output > kLegacyBlockOutput) return false;
  return !matched ||
         (lastMatchAt + kLastMatchStart <= output && lastMatchEnd + kLastLiterals <= output);
}

bool skipLegacyFrame(Cursor& c) {
  const uint8_t* h = c.peek(4);
  if (!h || le32(h) != kLegacyMagic || !c.skip(4)) return false;
  for (uint64_t blocks = 0; blocks < kMaxBlocks; ++blocks) {
    const uint64_t blockAt = c.pos();
    uint32_t size = 0;
    uint64_t output = 0;
    const uint8_t* s = c.peek(4);
    if (s) size = le32(s);
    if (!s || size == 0 || size > kLargestLegacyBlock || !c.skip(4) ||
        !checkBlock(c, size, output)) {
      c.seek(blockAt);
      return blocks > 0;
    }
    if (output < kLegacyBlockOutput) return true;
  }
  return true;
}

}  // namespace
}  // namespace lz4

Found ParseLz4(Source& source, uint64_t start, uint64_t maxLength) {
  enum class Kind { kNone, kFrames, kLegacy } kind = Kind::kNone;
  Found found = WalkStreams(source, start, maxLength, "LZ4", [&](Cursor& c, bool) {
    const uint64_t at = c.pos();
    if (kind != Kind::kLegacy && lz4::skipFrame(c)) {
      kind = Kind::kFrames;
      return true;
    }
    c.seek(at);  // a frame that failed may have moved the cursor
    if (kind != Kind::kFrames && lz4::skipLegacyFrame(c)) {
      kind = Kind::kLegacy;
      return true;
    }
    c.seek(at);
    return kind == Kind::kFrames && SkipSkippableFrame(c);
  });
  if (kind == Kind::kLegacy) found.format = "LZ4LEGACY";
  return found;
}

}  // namespace mennick
