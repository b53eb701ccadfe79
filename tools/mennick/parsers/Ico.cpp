// Windows icons: the directory names each picture by offset and size, and
// each must begin as a PNG or a bitmap header does; the icon ends where its
// last picture ends.
#include "ParserList.h"
#include "../Bytes.h"
#include "../Cursor.h"

#include <algorithm>
#include <cstring>

namespace mennick {

Found ParseIco(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  const uint8_t* h = c.peek(6);
  if (!h || le16(h) != 0 || le16(h + 2) != 1 || le16(h + 4) == 0) return {};
  const uint16_t count = le16(h + 4);
  const uint64_t directoryEnd = 6 + 16ull * count;
  c.skip(6);
  uint64_t end = directoryEnd;
  for (uint16_t i = 0; i < count; ++i) {
    const uint8_t* entry = c.peek(16);
    if (!entry || entry[3] != 0) return {};
    const uint64_t size = le32(entry + 8), offset = le32(entry + 12);
    if (size < 40 || offset < directoryEnd || !c.holds(offset, size)) return {};
    end = std::max(end, offset + size);
    const uint64_t next = c.pos() + 16;
    const uint8_t* picture = c.seek(offset) ? c.peek(8) : nullptr;
    if (!picture || (std::memcmp(picture, "\x89PNG\r\n\x1A\n", 8) != 0 && le32(picture) != 40))
      return {};
    c.seek(next);
  }
  return {end, "ICO"};
}

}  // namespace mennick
