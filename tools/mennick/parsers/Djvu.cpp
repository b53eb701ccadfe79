// DjVu documents: an IFF form ("AT&TFORM") whose big-endian size gives the
// length, taken only when the chunks inside (padded to even lengths) walk to
// it exactly.
#include "ParserList.h"
#include "WalkedChains.h"
#include "../Bytes.h"
#include "../Cursor.h"

#include <cstring>

namespace mennick {

Found ParseDjvu(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  const uint8_t* h = c.peek(16);
  if (!h || std::memcmp(h, "AT&TFORM", 8) != 0) return {};
  static constexpr const char* kForms[] = {"DJVU", "DJVM", "DJVI", "THUM"};
  bool known = false;
  for (const char* form : kForms) known |= std::memcmp(h + 12, form, 4) == 0;
  const uint64_t end = 12 + uint64_t(be32(h + 8));
  if (!known || !c.holds(end)) return {};
  c.skip(16);
  const bool whole =
      WalkChain(c, "djvu chunks", end, [&](NoTally&) {
        const uint8_t* chunk = c.peek(8);
        if (!chunk) return ChainRecord::Broke;
        const uint64_t size = be32(chunk + 4);
        return c.skip(8 + size + (size & 1)) ? ChainRecord::Next : ChainRecord::Broke;
      }).whole;
  if (!whole || c.pos() > end + 1) return {};
  return {c.pos(), "DJVU", false};
}

}  // namespace mennick
