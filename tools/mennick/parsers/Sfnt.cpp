// TrueType and OpenType fonts: the table directory, whose search fields must
// agree with its count, names every table by offset and length; the font
// ends where its last table ends, padded to four bytes as the format lays
// every table out.
#include "ParserList.h"
#include "../Bytes.h"
#include "../Cursor.h"

#include <algorithm>
#include <bit>

namespace mennick {

Found ParseSfnt(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  const uint8_t* h = c.peek(12);
  if (!h) return {};
  const uint32_t version = be32(h);
  const uint16_t tables = be16(h + 4);
  if ((version != 0x00010000 && version != 0x4F54544F) || tables == 0 || tables > 1024) return {};
  const uint16_t searchRange = static_cast<uint16_t>(std::bit_floor(tables) * 16);
  if (be16(h + 6) != searchRange || be16(h + 8) != std::countr_zero(std::bit_floor(tables)) ||
      be16(h + 10) != tables * 16 - searchRange)
    return {};
  c.skip(12);
  uint64_t end = 12 + 16ull * tables;
  for (uint16_t i = 0; i < tables; ++i) {
    const uint8_t* record = c.peek(16);
    if (!record) return {};
    for (int k = 0; k < 4; ++k)
      if (record[k] < 0x20 || record[k] > 0x7E)
        return {};  // a table's tag is four printable letters
    const uint64_t offset = be32(record + 8), length = be32(record + 12);
    if (offset < 12 + 16ull * tables || !c.holds(offset, length)) return {};
    end = std::max(end, offset + length);
    c.skip(16);
  }
  end = (end + 3) / 4 * 4;
  if (!c.holds(end)) return {};
  return {end, version == 0x4F54544F ? "OTF" : "TTF"};
}

}  // namespace mennick
