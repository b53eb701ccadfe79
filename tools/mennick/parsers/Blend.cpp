// Blender scenes: after the 12-byte header (pointer size, byte order,
// version) come blocks, each a code, a size, the old pointer, an index and a
// count; the file ends after the "ENDB" block.
#include "ParserList.h"
#include "WalkedChains.h"
#include "../Bytes.h"
#include "../Cursor.h"

#include <cstring>

namespace mennick {

Found ParseBlend(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  const uint8_t* h = c.peek(12);
  if (!h || std::memcmp(h, "BLENDER", 7) != 0 || (h[7] != '_' && h[7] != '-') ||
      (h[8] != 'v' && h[8] != 'V'))
    return {};
  for (int i = 9; i < 12; ++i)
    if (h[i] < '0' || h[i] > '9') return {};
  const size_t blockHeader = h[7] == '_' ? 20 : 24;
  const bool little = h[8] == 'v';
  c.skip(12);
  // (the blocks of each layout are kept apart)
  static constexpr std::string_view kBlocks[2][2] = {
      {"blend blocks 32-bit big-endian", "blend blocks 32-bit little-endian"},
      {"blend blocks 64-bit big-endian", "blend blocks 64-bit little-endian"}};
  const bool ended = WalkChain(c, kBlocks[blockHeader == 24][little], UINT64_MAX, [&](NoTally&) {
                       const uint8_t* block = c.peek(blockHeader);
                       if (!block) return ChainRecord::Broke;
                       for (int i = 0; i < 4; ++i)
                         if (block[i] != 0 && (block[i] < 0x20 || block[i] > 0x7E))
                           return ChainRecord::Broke;
                       if (block[0] == 0) return ChainRecord::Broke;
                       const uint64_t size = little ? le32(block + 4) : be32(block + 4);
                       const bool last = std::memcmp(block, "ENDB", 4) == 0;
                       if (!c.skip(blockHeader + size)) return ChainRecord::Broke;
                       return last ? ChainRecord::Last : ChainRecord::Next;
                     }).whole;
  return ended ? Found{c.pos(), "BLEND", false} : Found{};
}

}  // namespace mennick
