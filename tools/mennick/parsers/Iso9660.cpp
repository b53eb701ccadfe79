// ISO 9660 (CD and DVD images): the volume descriptors from sector 16 on,
// the primary one first and the set closed by its terminator; the image is
// as long as the primary descriptor's volume space (its block count times
// its block size, each stored in both byte orders, which must agree). The
// files in that space are not checked, so the scan goes on inside.
#include "ParserList.h"
#include "../Bytes.h"
#include "../Cursor.h"

#include <cstring>

namespace mennick {
namespace iso9660 {
namespace {

constexpr uint64_t kSector = 2048, kFirstDescriptor = 16 * kSector;
constexpr int kMaxDescriptors = 64;
constexpr uint8_t kPrimary = 1, kTerminator = 255;

bool isDescriptor(const uint8_t* d) { return std::memcmp(d + 1, "CD001", 5) == 0 && d[6] == 1; }

// A number stored little-endian and then big-endian; false when they differ.
bool bothEndian32(const uint8_t* p, uint32_t& v) {
  v = le32(p);
  return v == be32(p + 4);
}
bool bothEndian16(const uint8_t* p, uint16_t& v) {
  v = le16(p);
  return v == be16(p + 2);
}

}  // namespace
}  // namespace iso9660

Found ParseIso9660(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  if (!c.seek(iso9660::kFirstDescriptor)) return {};
  const uint8_t* d = c.peek(iso9660::kSector);
  uint32_t blocks = 0;
  uint16_t blockSize = 0;
  if (!d || d[0] != iso9660::kPrimary || !iso9660::isDescriptor(d) ||
      !iso9660::bothEndian32(d + 80, blocks) || !iso9660::bothEndian16(d + 128, blockSize) ||
      blockSize < 512 || blockSize > iso9660::kSector || (blockSize & (blockSize - 1)))
    return {};
  for (int i = 1; i < iso9660::kMaxDescriptors; ++i) {
    if (!c.skip(iso9660::kSector) || !(d = c.peek(iso9660::kSector)) || !iso9660::isDescriptor(d))
      return {};
    if (d[0] == iso9660::kTerminator) {
      const uint64_t length = uint64_t{blocks} * blockSize;
      if (length <= c.pos() || !c.holds(length)) return {};
      return {length, "ISO", false};
    }
  }
  return {};
}

}  // namespace mennick
