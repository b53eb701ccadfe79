// GIF: the block walk from the screen descriptor to the trailer byte.
// Checked: the chain of blocks and sub-blocks, each by its length, up to the
// trailer. Encoders give every sub-block of an image's data but its last
// one size, so past unreadable sectors among them the walk goes on where
// that grid leads: it holds where the grid's size bytes past the hole are
// that size up to a smaller last one, which the empty one follows.
#include "ParserList.h"
#include "PastHoles.h"
#include "WalkedChains.h"
#include "../Cursor.h"

#include <cstring>

namespace mennick {
namespace gif {
namespace {

bool skipColorTable(Cursor& c, uint8_t flags) {
  return !(flags & 0x80) || c.skip(3u << ((flags & 7) + 1));
}

// Past unreadable sectors that hold the size byte at `at`, the sub-block
// before it one of `size` bytes: moves the cursor to the first sub-block
// past them on the grid of sub-blocks of that size, where the grid's size
// bytes from there on are that size up to a smaller last one that the empty
// one follows.
bool subBlocksPast(Cursor& c, uint64_t at, uint64_t hole, uint8_t size) {
  const uint64_t stride = 1 + uint64_t(size);
  uint8_t before = 0;
  if (size == 0 || at < stride || !c.seek(at - stride) || !c.u8(before) || before != size)
    return false;
  const uint64_t from = NextOnGrid(c.holeEnd(hole), at, stride);
  for (uint64_t next = from; c.seek(next); next += stride) {
    uint8_t bytes = 0, closing = 1;
    if (!c.u8(bytes) || bytes == 0 || bytes > size) return false;
    if (bytes < size) return c.skip(bytes) && c.u8(closing) && closing == 0 && c.seek(from);
  }
  return false;
}

// Moves past the sub-blocks at the cursor and the empty one that closes them.
bool skipSubBlocks(Cursor& c) {
  uint8_t last = 0;  // the size of the last sub-block read
  return WalkChain(
             c, "gif sub-blocks", UINT64_MAX,
             [&](NoTally&) {
               const uint64_t at = c.pos();
               uint8_t size = 0;
               if (!c.u8(size)) return ChainRecord::Broke;
               // (a size read over unreadable sectors closes nothing)
               if (size == 0)
                 return c.holeIn(at, at + 1) == Cursor::kNoHole ? ChainRecord::Last
                                                                : ChainRecord::Broke;
               last = size;
               return c.skip(size) ? ChainRecord::Next : ChainRecord::Broke;
             },
             [](const NoTally&) { return true; },
             [&](uint64_t at, uint64_t hole) { return subBlocksPast(c, at, hole, last); })
      .whole;
}

// What a stretch of blocks holds: an image; the trailer that closes them.
struct Blocks {
  bool image = false, trailer = false;
  void add(const Blocks& later) {
    image |= later.image;
    trailer |= later.trailer;
  }
};

// Moves past the block at the cursor, noting in `block` what it is.
ChainRecord skipBlock(Cursor& c, Blocks& block) {
  uint8_t kind = 0;
  if (!c.u8(kind)) return ChainRecord::Broke;
  if (kind == 0x3B) {
    block.trailer = true;
    return ChainRecord::Last;
  }
  if (kind == 0x21) {
    uint8_t label = 0;
    return c.u8(label) && skipSubBlocks(c) ? ChainRecord::Next : ChainRecord::Broke;
  }
  if (kind != 0x2C) return ChainRecord::Broke;
  const uint8_t* descriptor = c.peek(9);
  if (!descriptor) return ChainRecord::Broke;
  const uint8_t imageFlags = descriptor[8];
  c.skip(9);
  uint8_t codeSize = 0;
  if (!skipColorTable(c, imageFlags) || !c.u8(codeSize) || codeSize < 2 || codeSize > 12 ||
      !skipSubBlocks(c))
    return ChainRecord::Broke;
  block.image = true;
  return ChainRecord::Next;
}

}  // namespace
}  // namespace gif

Found ParseGif(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  const uint8_t* head = c.peek(13);
  if (!head || (std::memcmp(head, "GIF87a", 6) != 0 && std::memcmp(head, "GIF89a", 6) != 0))
    return {};
  uint8_t flags = head[10];
  c.skip(13);
  if (!gif::skipColorTable(c, flags)) return {};
  const gif::Blocks blocks =
      WalkChain<gif::Blocks>(c, "gif blocks", UINT64_MAX, [&](gif::Blocks& block) {
        return gif::skipBlock(c, block);
      }).tally;
  return blocks.trailer && blocks.image ? Found{c.pos(), "GIF", true} : Found{};
}

}  // namespace mennick
