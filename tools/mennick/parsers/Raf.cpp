// Fujifilm RAF: a fixed header whose directory gives the place and length of
// the preview JPEG, the CFA header and the raw data; the file ends with the
// last of them.
#include "ParserList.h"
#include "../Bytes.h"
#include "../Cursor.h"

#include <algorithm>
#include <cstring>

namespace mennick {
namespace raf {
namespace {
constexpr size_t kDirectory = 0x54;  // three pairs of offset and length, big-endian
}  // namespace
}  // namespace raf

Found ParseRaf(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  const uint8_t* h = c.peek(raf::kDirectory + 24);
  if (!h || std::memcmp(h, "FUJIFILMCCD-RAW ", 16) != 0) return {};
  const uint32_t jpegOffset = be32(h + raf::kDirectory), jpegLength = be32(h + raf::kDirectory + 4);
  uint64_t end = raf::kDirectory + 24;
  for (int i = 0; i < 3; ++i) {
    uint64_t offset = be32(h + raf::kDirectory + 8 * i),
             length = be32(h + raf::kDirectory + 8 * i + 4);
    if (!c.holds(offset, length)) return {};
    end = std::max(end, offset + length);
  }
  if (jpegLength == 0 || !c.seek(jpegOffset)) return {};
  const uint8_t* jpeg = c.peek(2);
  if (!jpeg || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return {};
  return {end, "RAF"};
}

}  // namespace mennick
