// Binary Netpbm pictures (PBM "P4", PGM "P5", PPM "P6"): a text header of
// width, height and (but for PBM) the largest sample value, comments
// allowed, then one white-space byte and the raster, whose size the header
// gives. The ASCII kinds have no end but their text and are not carved.
#include "ParserList.h"
#include "../Cursor.h"

namespace mennick {
namespace netpbm {
namespace {

constexpr uint64_t kNetpbmMaxSide = 1 << 20;

bool isBlank(uint8_t b) {
  return b == ' ' || b == '\t' || b == '\n' || b == '\r' || b == '\v' || b == '\f';
}

// The next decimal number of the header, after blanks and comments.
bool headerNumber(Cursor& c, uint64_t& value) {
  uint8_t b = 0;
  for (;;) {
    if (!c.u8(b)) return false;
    if (b == '#') {
      if (!c.findByte('\n') || c.pos() > 4096) return false;
    } else if (!isBlank(b)) {
      break;
    }
  }
  value = 0;
  int digits = 0;
  while (b >= '0' && b <= '9' && digits < 8) {
    value = value * 10 + (b - '0');
    ++digits;
    if (!c.u8(b)) return false;
  }
  return digits > 0 && isBlank(b);  // one blank ends the number; after the last, the raster begins
}

}  // namespace
}  // namespace netpbm

Found ParseNetpbm(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  const uint8_t* h = c.peek(3);
  if (!h || h[0] != 'P' || h[1] < '4' || h[1] > '6' || !netpbm::isBlank(h[2])) return {};
  const char kind = static_cast<char>(h[1]);
  c.skip(2);
  uint64_t width = 0, height = 0, maxValue = 1;
  if (!netpbm::headerNumber(c, width) || !netpbm::headerNumber(c, height) ||
      (kind != '4' && !netpbm::headerNumber(c, maxValue)))
    return {};
  if (width == 0 || height == 0 || width > netpbm::kNetpbmMaxSide ||
      height > netpbm::kNetpbmMaxSide || maxValue == 0 || maxValue > 65535)
    return {};
  const uint64_t sampleBytes = maxValue < 256 ? 1 : 2;
  const uint64_t raster = kind == '4'   ? (width + 7) / 8 * height
                          : kind == '5' ? width * height * sampleBytes
                                        : width * height * 3 * sampleBytes;
  if (!c.holds(c.pos(), raster)) return {};
  return {c.pos() + raster, kind == '4' ? "PBM" : kind == '5' ? "PGM" : "PPM", false};
}

}  // namespace mennick
