// Windows icons and cursors (ICO, CUR: one layout, told apart by the type
// field): the directory names each picture by offset and size, and each must
// begin as a PNG or a bitmap header does; the file ends where its last
// picture ends.
#include "ParserList.h"
#include "../Bytes.h"
#include "../Cursor.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace mennick {
namespace {

bool sideAgrees(uint32_t stored, uint32_t entry) {
  return entry == 0 ? stored >= 256 : stored == entry;
}

// A picture begins as a PNG or a bitmap header does, of the size the
// directory gives it (a bitmap counts its mask's rows in its height).
bool picturesAgree(const uint8_t* p, uint32_t width, uint32_t height) {
  if (std::memcmp(p, "\x89PNG\r\n\x1A\n", 8) == 0)
    return sideAgrees(be32(p + 16), width) && sideAgrees(be32(p + 20), height);
  return le32(p) == 40 && sideAgrees(le32(p + 4), width) &&
         (sideAgrees(le32(p + 8), height) || sideAgrees(le32(p + 8) / 2, height)) &&
         le16(p + 12) == 1;
}

}  // namespace

Found ParseIco(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  const uint8_t* h = c.peek(6);
  if (!h || le16(h) != 0 || (le16(h + 2) != 1 && le16(h + 2) != 2) || le16(h + 4) == 0) return {};
  const std::string_view format = le16(h + 2) == 1 ? "ICO" : "CUR";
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
    // the directory gives 0 for a side of 256 pixels or more
    const uint32_t width = entry[0], height = entry[1];
    const uint8_t* picture = c.seek(offset) ? c.peek(24) : nullptr;
    if (!picture || !picturesAgree(picture, width, height)) return {};
    c.seek(next);
  }
  return {end, format};
}

}  // namespace mennick
