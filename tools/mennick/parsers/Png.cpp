// PNG: a chunk walk from the signature to IEND, each chunk by its length; the
// header chunk's checksum must hold.
#include "ParserList.h"
#include "Crc32.h"
#include "../Bytes.h"
#include "../Cursor.h"

namespace mennick {

Found ParsePng(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  const uint8_t* ihdr = c.peek(8 + 8 + 13 + 4);
  if (!ihdr || be32(ihdr + 8) != 13 || be32(ihdr + 12) != 0x49484452 ||
      Crc32(ihdr + 12, 4 + 13) != be32(ihdr + 12 + 4 + 13))
    return {};
  c.skip(8);
  for (;;) {
    const uint8_t* chunk = c.peek(8);
    if (!chunk) return {};
    uint32_t length = be32(chunk);
    if (length > 0x7FFFFFFF) return {};
    for (int i = 4; i < 8; ++i) {
      uint8_t ch = chunk[i] | 0x20;
      if (ch < 'a' || ch > 'z') return {};
    }
    bool end = be32(chunk + 4) == 0x49454E44;  // IEND
    if (!c.skip(8ull + length + 4)) return {};
    if (end) return {c.pos(), "PNG"};
  }
}

}  // namespace mennick
