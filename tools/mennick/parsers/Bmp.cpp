// BMP: the file header gives the length; it is taken only when the pixel
// array the info header describes fits inside it. A length that runs past
// the end of the source is noted as such (the rest may lie in the next free
// range), and the bitmap is cut there.
#include "ParserList.h"
#include "../Bytes.h"
#include "../Cursor.h"

#include <cstdlib>

namespace mennick {

Found ParseBmp(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  const uint8_t* h = c.peek(14 + 40);
  if (!h || h[0] != 'B' || h[1] != 'M') return {};
  uint64_t size = le32(h + 2);
  uint32_t pixels = le32(h + 10);
  uint32_t infoSize = le32(h + 14);
  if (le32(h + 6) != 0) return {};
  if (infoSize != 40 && infoSize != 52 && infoSize != 56 && infoSize != 64 && infoSize != 108 &&
      infoSize != 124)
    return {};
  int64_t width = static_cast<int32_t>(le32(h + 18));
  int64_t height = std::llabs(static_cast<int32_t>(le32(h + 22)));
  uint16_t planes = le16(h + 26), bits = le16(h + 28);
  uint32_t compression = le32(h + 30);
  if (planes != 1 || width <= 0 || height == 0 || width > 100000 || height > 100000) return {};
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return {};
  if (compression > 6 || pixels < 14 + infoSize || pixels > size) return {};
  if (compression == 0 || compression == 3) {
    uint64_t row = ((static_cast<uint64_t>(width) * bits + 31) / 32) * 4;
    uint64_t image = row * static_cast<uint64_t>(height);
    if (pixels + image > size || size - (pixels + image) > 4096) return {};
  }
  const bool runsOff = !c.holds(size);
  if (runsOff && start + c.limit() < source.size()) return {};  // longer than a bitmap may be
  Found found{runsOff ? c.limit() : size, "BMP"};
  found.lengthInHeader = true;
  found.cutShort = runsOff;
  return found;
}

}  // namespace mennick
