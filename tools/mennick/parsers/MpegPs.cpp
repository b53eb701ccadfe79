// MPEG program streams (MPEG-1 and MPEG-2 .mpg, DVD .vob): a walk over the
// pack headers and the packets that follow them, each by its own length,
// up to the end code (or the last packet when the stream just stops).
// Checked: each pack header and packet stands where the one before ends.
#include "ParserList.h"
#include "../Bytes.h"
#include "../Cursor.h"

namespace mennick {
namespace mpeg_ps {
namespace {

constexpr uint8_t kPack = 0xBA, kEnd = 0xB9, kSystemHeader = 0xBB;

// The length of the pack header at p (14 or 12 bytes), or 0.
uint64_t packLength(Cursor& c) {
  const uint8_t* p = c.peek(14);
  if (!p) return 0;
  if ((p[4] & 0xC4) == 0x44) return 14 + (p[13] & 7);  // MPEG-2
  if ((p[4] & 0xF1) == 0x21) return 12;                // MPEG-1
  return 0;
}

}  // namespace
}  // namespace mpeg_ps

Found ParseMpegPs(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  uint64_t end = 0, packets = 0;
  for (const uint8_t* p; (p = c.peek(6));) {
    if (p[0] != 0 || p[1] != 0 || p[2] != 1) break;
    if (p[3] == mpeg_ps::kEnd) {
      c.skip(4);
      end = c.pos();
      break;
    }
    const uint8_t code = p[3];
    uint64_t length = 0;
    if (code == mpeg_ps::kPack)
      length = mpeg_ps::packLength(c);
    else if (code >= mpeg_ps::kSystemHeader && end)
      length = 6 + uint64_t(be16(p + 4));
    if (!length || !c.peek(static_cast<size_t>(length)) || !c.skip(length)) break;
    end = c.pos();
    packets += code != mpeg_ps::kPack;
  }
  return packets ? Found{end, "MPG", true} : Found{};
}

}  // namespace mennick
