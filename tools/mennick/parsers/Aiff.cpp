// AIFF and AIFF-C: the length in the FORM header, taken only when the
// chunks inside (big-endian sizes, padded to even lengths) walk to it.
#include "ParserList.h"
#include "WalkedChains.h"
#include "../Bytes.h"
#include "../Cursor.h"

#include <cstring>

namespace mennick {
namespace aiff {
namespace {

// Whether a stretch of chunks holds the common chunk.
struct SawCommon {
  bool saw = false;
  void add(const SawCommon& later) { saw |= later.saw; }
};

}  // namespace
}  // namespace aiff

Found ParseAiff(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  const uint8_t* h = c.peek(12);
  if (!h || std::memcmp(h, "FORM", 4) != 0 ||
      (std::memcmp(h + 8, "AIFF", 4) != 0 && std::memcmp(h + 8, "AIFC", 4) != 0))
    return {};
  const uint64_t end = 8 + uint64_t(be32(h + 4));
  if (!c.holds(end)) return {};
  c.skip(12);
  const WalkedChain<aiff::SawCommon> chunks =
      WalkChain<aiff::SawCommon>(c, "aiff chunks", end, [&](aiff::SawCommon& common) {
        const uint8_t* chunk = c.peek(8);
        if (!chunk) return ChainRecord::Broke;
        common.saw = std::memcmp(chunk, "COMM", 4) == 0;
        uint64_t size = be32(chunk + 4);
        return c.skip(8 + size + (size & 1)) ? ChainRecord::Next : ChainRecord::Broke;
      });
  if (!chunks.whole || !chunks.tally.saw || c.pos() > end + 1) return {};
  return {c.pos(), "AIFF", false};
}

}  // namespace mennick
