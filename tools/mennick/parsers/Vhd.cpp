// Virtual PC / Hyper-V disks (VHD), by their 512-byte "conectix" footer,
// whose checksum is checked. A fixed disk is its data followed by the
// footer: the candidate is the footer, and the disk starts as many bytes
// before it as the footer's current size says. A dynamic or differencing
// disk opens with a copy of the footer, then its "cxsparse" header and block
// table: it ends after the last block the table names (its bitmap and
// data) or after the table, whichever is farther, and then the footer.
#include "ParserList.h"
#include "../Bytes.h"
#include "../Cursor.h"

#include <algorithm>
#include <cstring>

namespace mennick {
namespace vhd {
namespace {

constexpr uint64_t kFooter = 512;
constexpr uint64_t kSector = 512;
constexpr uint32_t kFixed = 2, kDynamic = 3, kDifferencing = 4;
constexpr uint32_t kUnused = 0xFFFFFFFF;
constexpr uint32_t kMostEntries = 1u << 24;  // 2 MiB blocks to 32 TiB

bool isFooter(const uint8_t* f) {
  if (std::memcmp(f, "conectix", 8) != 0) return false;
  uint32_t sum = 0;
  for (uint64_t i = 0; i < kFooter; ++i)
    if (i < 64 || i >= 68) sum += f[i];
  return ~sum == be32(f + 64);
}

uint64_t sectorsUp(uint64_t n) { return (n + kSector - 1) / kSector * kSector; }

Found dynamicDisk(Cursor& c, const uint8_t* footer) {
  const uint64_t headerAt = be64(footer + 16);
  const uint8_t* h = headerAt >= kFooter && c.seek(headerAt) ? c.peek(1024) : nullptr;
  if (!h || std::memcmp(h, "cxsparse", 8) != 0) return {};
  const uint64_t tableAt = be64(h + 16);
  const uint32_t entries = be32(h + 28), blockSize = be32(h + 32);
  if (entries == 0 || entries > kMostEntries || blockSize == 0 || blockSize % kSector != 0 ||
      tableAt < headerAt + 1024 || !c.seek(tableAt))
    return {};
  const uint64_t blockWithBitmap = sectorsUp(blockSize / kSector / 8) + blockSize;
  uint64_t end = sectorsUp(tableAt + 4ull * entries);
  for (uint32_t i = 0; i < entries; ++i) {
    uint32_t sector = 0;
    if (!c.be32(sector)) return {};
    if (sector != kUnused) end = std::max(end, uint64_t(sector) * kSector + blockWithBitmap);
  }
  const uint8_t* last = c.seek(end) ? c.peek(kFooter) : nullptr;
  if (!last || !isFooter(last)) return {};
  return {end + kFooter, "VHD", false};
}

}  // namespace
}  // namespace vhd

Found ParseVhd(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  const uint8_t* f = c.peek(vhd::kFooter);
  if (!f || !vhd::isFooter(f)) return {};
  const uint32_t type = be32(f + 60);
  if (type == vhd::kDynamic || type == vhd::kDifferencing) return vhd::dynamicDisk(c, f);
  const uint64_t size = be64(f + 48);
  if (type != vhd::kFixed || size == 0 || size % vhd::kSector != 0 || size > start) return {};
  return {size + vhd::kFooter, "VHD", false, size};
}

}  // namespace mennick
