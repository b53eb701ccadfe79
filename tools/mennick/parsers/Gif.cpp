// GIF: the block walk from the screen descriptor to the trailer byte.
// Checked: the chain of blocks and sub-blocks, each by its length, up to the
// trailer.
#include "ParserList.h"
#include "WalkedChains.h"
#include "../Cursor.h"

#include <cstring>

namespace mennick {
namespace gif {
namespace {

bool skipColorTable(Cursor& c, uint8_t flags) {
  return !(flags & 0x80) || c.skip(3u << ((flags & 7) + 1));
}

// Moves past the sub-blocks at the cursor and the empty one that closes them.
bool skipSubBlocks(Cursor& c) {
  return WalkChain(c, "gif sub-blocks", UINT64_MAX, [&](NoTally&) {
           uint8_t size = 0;
           if (!c.u8(size)) return ChainRecord::Broke;
           if (size == 0) return ChainRecord::Last;
           return c.skip(size) ? ChainRecord::Next : ChainRecord::Broke;
         }).whole;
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
