#include "Crc32.h"

#include "../Cursor.h"

#include <algorithm>
#include <zlib.h>

namespace mennick {
namespace crc32 {
namespace {
constexpr uint64_t kPiece = 64 * 1024;  // what a cursor shows at once
}  // namespace
}  // namespace crc32

bool AddCrc32(Cursor& c, uint64_t n, uint32_t& crc) {
  while (n > 0) {
    const auto piece = static_cast<size_t>(std::min(n, crc32::kPiece));
    const uint8_t* p = c.peek(piece);
    if (!p) return false;
    crc = static_cast<uint32_t>(::crc32(crc, p, static_cast<uInt>(piece)));
    c.skip(piece);
    n -= piece;
  }
  return true;
}

}  // namespace mennick
