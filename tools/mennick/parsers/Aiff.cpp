// AIFF and AIFF-C: the length in the FORM header, taken only when the
// chunks inside (big-endian sizes, padded to even lengths) walk to it.
#include "ParserList.h"
#include "../Bytes.h"
#include "../Cursor.h"

#include <cstring>

namespace mennick {

Found ParseAiff(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  const uint8_t* h = c.peek(12);
  if (!h || std::memcmp(h, "FORM", 4) != 0 ||
      (std::memcmp(h + 8, "AIFF", 4) != 0 && std::memcmp(h + 8, "AIFC", 4) != 0))
    return {};
  const uint64_t end = 8 + uint64_t(be32(h + 4));
  if (!c.holds(end)) return {};
  c.skip(12);
  bool sawCommon = false;
  while (c.pos() < end) {
    const uint8_t* chunk = c.peek(8);
    if (!chunk) return {};
    sawCommon |= std::memcmp(chunk, "COMM", 4) == 0;
    uint64_t size = be32(chunk + 4);
    if (!c.skip(8 + size + (size & 1))) return {};
  }
  if (!sawCommon || c.pos() > end + 1) return {};
  return {c.pos(), "AIFF", false};
}

}  // namespace mennick
