// GIF: the block walk from the screen descriptor to the trailer byte.
// Checked: the chain of blocks and sub-blocks, each by its length, up to the
// trailer.
#include "ParserList.h"
#include "../Cursor.h"

#include <cstring>

namespace mennick {
namespace gif {
namespace {

bool skipColorTable(Cursor& c, uint8_t flags) {
  return !(flags & 0x80) || c.skip(3u << ((flags & 7) + 1));
}

bool skipSubBlocks(Cursor& c) {
  for (;;) {
    uint8_t size = 0;
    if (!c.u8(size)) return false;
    if (size == 0) return true;
    if (!c.skip(size)) return false;
  }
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
  bool sawImage = false;
  for (;;) {
    uint8_t block = 0;
    if (!c.u8(block)) return {};
    if (block == 0x3B) return sawImage ? Found{c.pos(), "GIF", true} : Found{};
    if (block == 0x21) {
      uint8_t label = 0;
      if (!c.u8(label) || !gif::skipSubBlocks(c)) return {};
    } else if (block == 0x2C) {
      const uint8_t* descriptor = c.peek(9);
      if (!descriptor) return {};
      uint8_t imageFlags = descriptor[8];
      c.skip(9);
      uint8_t codeSize = 0;
      if (!gif::skipColorTable(c, imageFlags) || !c.u8(codeSize) || codeSize < 2 || codeSize > 12 ||
          !gif::skipSubBlocks(c))
        return {};
      sawImage = true;
    } else {
      return {};
    }
  }
}

}  // namespace mennick
