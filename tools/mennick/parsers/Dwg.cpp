// CAD drawings (DWG), of the two layouts in use since 2000. Neither states
// the file's length, so the drawing ends where the farthest part its header
// names ends:
// - 2000 ("AC1015"): the section locator records (number, offset, size)
//   after the header, closed by their fixed sentinel; the drawing ends where
//   the farthest section ends.
// - 2004 and later ("AC1018", "AC1024", "AC1027", "AC1032"): the header at
//   0x80 is stored masked with a fixed byte sequence; unmasked it opens with
//   "AcFssFcAJMB" and holds its constant fields. It names the end of the
//   last section page, the section page map (a system page whose own header
//   gives its stored size) and the copy of itself kept near the file's end;
//   the drawing ends where the farthest of these ends.
#include "ParserList.h"
#include "../Bytes.h"
#include "../Cursor.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace mennick {
namespace dwg {
namespace {

constexpr uint8_t kLocatorSentinel[16] = {0x95, 0xA0, 0x4E, 0x28, 0x99, 0x82, 0x1A, 0xE5,
                                          0x5E, 0x41, 0xE0, 0x5F, 0x9D, 0x3A, 0x4D, 0x00};
constexpr uint32_t kMostRecords = 16;
constexpr uint64_t kHeaderAt = 0x80;
constexpr size_t kHeaderSize = 0x6C;
constexpr uint64_t kPagesAt = 0x100;  // page addresses count from here
constexpr uint32_t kPageMapType = 0x41630E3B;
constexpr uint64_t kSystemPageHeader = 20;

Found drawing2000(Cursor& c) {
  const uint8_t* h = c.peek(0x19);
  if (!h) return {};
  const uint32_t records = le32(h + 0x15);
  if (records == 0 || records > kMostRecords) return {};
  const uint8_t* r = c.peek(0x19 + 9 * records + 2 + sizeof kLocatorSentinel);
  if (!r || std::memcmp(r + 0x19 + 9 * records + 2, kLocatorSentinel, sizeof kLocatorSentinel) != 0)
    return {};
  uint64_t end = 0x19 + 9 * records + 2 + sizeof kLocatorSentinel;
  for (uint32_t i = 0; i < records; ++i) {
    const uint8_t* record = r + 0x19 + 9 * i;
    end = std::max(end, uint64_t(le32(record + 1)) + le32(record + 5));
  }
  if (!c.holds(end)) return {};
  return {end, "DWG", false};
}

// The byte sequence the 2004 header is masked with.
std::array<uint8_t, kHeaderSize> headerMask() {
  std::array<uint8_t, kHeaderSize> mask{};
  uint32_t seed = 1;
  for (uint8_t& b : mask) {
    seed = seed * 0x343FD + 0x269EC3;
    b = static_cast<uint8_t>(seed >> 16);
  }
  return mask;
}

Found drawing2004(Cursor& c) {
  static const std::array<uint8_t, kHeaderSize> kMask = headerMask();
  const uint8_t* masked = c.seek(kHeaderAt) ? c.peek(kHeaderSize) : nullptr;
  if (!masked) return {};
  uint8_t h[kHeaderSize];
  for (size_t i = 0; i < kHeaderSize; ++i) h[i] = masked[i] ^ kMask[i];
  if (std::memcmp(h, "AcFssFcAJMB", 12) != 0 || le32(h + 0x10) != kHeaderSize ||
      le32(h + 0x44) != 0x20 || le32(h + 0x48) != 0x80 || le32(h + 0x4C) != 0x40)
    return {};
  const uint64_t lastPageEnd = le64(h + 0x2C), copyAt = le64(h + 0x34), pageMapAt = le64(h + 0x54);
  if (lastPageEnd > c.limit() || copyAt > c.limit() || pageMapAt > c.limit()) return {};
  const uint8_t* page = c.seek(kPagesAt + pageMapAt) ? c.peek(kSystemPageHeader) : nullptr;
  if (!page || le32(page) != kPageMapType) return {};
  const uint64_t pageMapEnd = kPagesAt + pageMapAt + kSystemPageHeader + le32(page + 8);
  const uint64_t end = std::max({kPagesAt + lastPageEnd, copyAt + kHeaderSize, pageMapEnd});
  if (!c.holds(end)) return {};
  return {end, "DWG", false};
}

}  // namespace
}  // namespace dwg

Found ParseDwg(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  const uint8_t* h = c.peek(6);
  if (!h || std::memcmp(h, "AC10", 4) != 0) return {};
  const std::string_view version(reinterpret_cast<const char*>(h), 6);
  if (version == "AC1015") return dwg::drawing2000(c);
  if (version == "AC1018" || version == "AC1024" || version == "AC1027" || version == "AC1032")
    return dwg::drawing2004(c);
  return {};
}

}  // namespace mennick
