// Flash video (FLV): the header, then tags (audio, video, script data), each
// by its data size and closed by a back pointer that must equal the tag's
// length; the file ends after the last tag that holds. Checked: each tag by
// its back pointer.
#include "ParserList.h"
#include "../Bytes.h"
#include "../Cursor.h"

#include <cstring>

namespace mennick {

Found ParseFlv(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  const uint8_t* h = c.peek(13);
  if (!h || std::memcmp(h, "FLV\x01", 4) != 0 || (h[4] & 0xFA) != 0 || be32(h + 5) < 9 ||
      !c.skip(be32(h + 5)))
    return {};
  const uint8_t* first = c.peek(4);
  if (!first || be32(first) != 0) return {};
  c.skip(4);
  uint64_t end = 0;
  for (const uint8_t* tag; (tag = c.peek(11));) {
    const uint8_t type = tag[0] & 0x1F;
    const uint32_t dataSize = be32(tag) & 0xFFFFFF;
    if ((type != 8 && type != 9 && type != 18) || (tag[0] & 0xC0) ||
        (be32(tag + 7) & 0xFFFFFF) != 0)
      break;
    if (!c.skip(11 + uint64_t(dataSize))) break;
    const uint8_t* back = c.peek(4);
    if (!back || be32(back) != 11 + dataSize) break;
    c.skip(4);
    end = c.pos();
  }
  return end ? Found{end, "FLV", true} : Found{};
}

}  // namespace mennick
