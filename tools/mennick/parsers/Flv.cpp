// Flash video (FLV): the header, then tags (audio, video, script data), each
// by its data size and closed by a back pointer that must equal the tag's
// length; the file ends after the last tag that holds. Checked: each tag by
// its back pointer. Past unreadable sectors the walk goes on at the first
// tag within reach of their end that holds; where none does, the file is
// cut short there.
#include "ParserList.h"
#include "PastHoles.h"
#include "../Bytes.h"
#include "../Cursor.h"

#include <cstring>

namespace mennick {
namespace flv {
namespace {

// Past a hole the walk looks this far for the next tag.
constexpr uint64_t kTagReach = 1 << 20;

// Moves past the tag at the cursor and its back pointer, where they hold.
bool readTag(Cursor& c) {
  const uint8_t* tag = c.peek(11);
  if (!tag) return false;
  const uint8_t type = tag[0] & 0x1F;
  const uint32_t dataSize = be32(tag) & 0xFFFFFF;
  if ((type != 8 && type != 9 && type != 18) || (tag[0] & 0xC0) ||
      (be32(tag + 7) & 0xFFFFFF) != 0 || !c.skip(11 + uint64_t(dataSize)))
    return false;
  const uint8_t* back = c.peek(4);
  return back && be32(back) == 11 + dataSize && c.skip(4);
}

}  // namespace
}  // namespace flv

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
  for (;;) {
    const uint64_t at = c.pos();
    c.beginReads();
    if (flv::readTag(c)) {
      end = c.pos();
      continue;
    }
    const uint64_t past = PastHole(c, at, c.readTo());
    if (FindPlace(c, past, flv::kTagReach, [&](uint64_t) { return flv::readTag(c); })) continue;
    Found found{end, "FLV", true};
    found.cutShort = past != Cursor::kNoHole;
    return end ? found : Found{};
  }
}

}  // namespace mennick
