// 7-Zip archives: the start header gives the place, size and CRC-32 of the
// header that closes the archive; its own CRC guards the numbers. Checked:
// the closing header, by its CRC-32, where the start header puts it.
#include "ParserList.h"
#include "Crc32.h"
#include "../Bytes.h"
#include "../Cursor.h"

#include <cstring>

namespace mennick {
namespace seven_zip {
namespace {
constexpr uint8_t kHeader = 0x01, kEncodedHeader = 0x17;
}  // namespace
}  // namespace seven_zip

Found ParseSevenZip(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  const uint8_t* h = c.peek(32);
  if (!h || std::memcmp(h, "7z\xBC\xAF\x27\x1C", 6) != 0 || h[6] != 0) return {};
  if (Crc32(h + 12, 20) != le32(h + 8)) return {};
  // Read before the cursor moves on: moving may put its buffer elsewhere.
  const uint64_t nextOffset = le64(h + 12), nextSize = le64(h + 20);
  const uint32_t nextCrc = le32(h + 28);
  if (nextSize == 0 || nextOffset > c.limit() - 32 || nextSize > c.limit() - 32 - nextOffset ||
      !c.seek(32 + nextOffset))
    return {};
  const uint8_t* next = c.peek(1);
  uint32_t crc = 0;
  if (!next || (*next != seven_zip::kHeader && *next != seven_zip::kEncodedHeader) ||
      !AddCrc32(c, nextSize, crc) || crc != nextCrc)
    return {};
  return {32 + nextOffset + nextSize, "7Z", true};
}

}  // namespace mennick
