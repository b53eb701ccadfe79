// Apple icon files: the big-endian length in the "icns" header, taken only
// when the icons inside (each a type and a length that counts its own
// header) walk to it exactly.
#include "ParserList.h"
#include "WalkedChains.h"
#include "../Bytes.h"
#include "../Cursor.h"

#include <cstring>

namespace mennick {

Found ParseIcns(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  const uint8_t* h = c.peek(8);
  if (!h || std::memcmp(h, "icns", 4) != 0) return {};
  const uint64_t end = be32(h + 4);
  if (end < 16 || !c.holds(end)) return {};
  c.skip(8);
  const bool whole = WalkChain(c, "icns icons", end, [&](NoTally&) {
                       const uint8_t* entry = c.peek(8);
                       if (!entry) return ChainRecord::Broke;
                       const uint64_t size = be32(entry + 4);
                       for (int i = 0; i < 4; ++i)
                         if (entry[i] < 0x20 || entry[i] > 0x7E) return ChainRecord::Broke;
                       return size >= 8 && c.skip(size) ? ChainRecord::Next : ChainRecord::Broke;
                     }).whole;
  if (!whole || c.pos() != end) return {};
  return {end, "ICNS", false};
}

}  // namespace mennick
