// LUKS headers (encrypted volumes): the header and the key material that
// open the volume, without the encrypted data, which looks like noise and
// has no length. LUKS1: the header with its eight key slots, each slot's
// material within the header area; the header area ends where the payload
// begins. LUKS2: the binary header, its JSON metadata and the secondary
// copy of the header after them; the header area ends where the first data
// segment begins.
#include "ParserList.h"
#include "../Bytes.h"
#include "../Cursor.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

namespace mennick {
namespace luks {
namespace {

constexpr uint64_t kSector = 512;
constexpr uint8_t kMagic[6] = {'L', 'U', 'K', 'S', 0xBA, 0xBE};
constexpr uint8_t kSecondMagic[6] = {'S', 'K', 'U', 'L', 0xBA, 0xBE};
constexpr uint32_t kSlotActive = 0x00AC71F3, kSlotInactive = 0x0000DEAD;
constexpr uint64_t kMinLuks2Header = 16 * 1024, kMaxLuks2Header = 4 * 1024 * 1024;
constexpr size_t kJsonAt = 4096, kMaxJsonRead = 64 * 1024;
constexpr uint64_t kMaxHeaderArea = 1ull << 32;

uint64_t luks1Length(Cursor& c) {
  const uint8_t* h = c.peek(208 + 8 * 48);
  if (!h) return 0;
  const uint64_t payload = be32(h + 104), keyBytes = be32(h + 108);
  if (keyBytes == 0 || keyBytes > 1024) return 0;
  uint64_t end = 0;
  for (int slot = 0; slot < 8; ++slot) {
    const uint8_t* s = h + 208 + 48 * slot;
    const uint32_t state = be32(s), materialAt = be32(s + 40), stripes = be32(s + 44);
    if ((state != kSlotActive && state != kSlotInactive) || stripes == 0 || stripes > 1u << 20)
      return 0;
    end = std::max(end,
                   materialAt * kSector + (keyBytes * stripes + kSector - 1) / kSector * kSector);
  }
  if (payload && payload * kSector < end) return 0;  // key material inside the data
  return payload ? payload * kSector : end;          // a detached header ends with its slots
}

// The number in `"key":"digits"` after `from` in the JSON text; 0 when absent.
uint64_t jsonNumber(std::string_view json, std::string_view from, std::string_view key) {
  size_t at = json.find(from);
  if (at == std::string_view::npos || (at = json.find(key, at)) == std::string_view::npos) return 0;
  at += key.size();
  uint64_t value = 0;
  std::from_chars(json.data() + at, json.data() + json.size(), value);
  return value;
}

uint64_t luks2Length(Cursor& c) {
  const uint8_t* h = c.peek(512);
  if (!h) return 0;
  const uint64_t headerSize = be64(h + 8);
  if (headerSize < kMinLuks2Header || headerSize > kMaxLuks2Header ||
      (headerSize & (headerSize - 1)) || be64(h + 256) != 0)
    return 0;
  const size_t jsonLength =
      static_cast<size_t>(std::min<uint64_t>(headerSize - kJsonAt, kMaxJsonRead));
  const uint8_t* second = c.seek(headerSize) ? c.peek(8) : nullptr;
  if (!second || std::memcmp(second, kSecondMagic, sizeof kSecondMagic) != 0 ||
      be16(second + 6) != 2)
    return 0;
  const uint8_t* json = c.seek(kJsonAt) ? c.peek(jsonLength) : nullptr;
  if (!json || json[0] != '{') return 0;
  std::string_view text(reinterpret_cast<const char*>(json),
                        strnlen(reinterpret_cast<const char*>(json), jsonLength));
  uint64_t end = jsonNumber(text, "\"segments\"", "\"offset\":\"");
  if (!end) end = 2 * headerSize + jsonNumber(text, "\"config\"", "\"keyslots_size\":\"");
  return end >= 2 * headerSize ? end : 0;
}

}  // namespace
}  // namespace luks

Found ParseLuks(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  const uint8_t* h = c.peek(8);
  if (!h || std::memcmp(h, luks::kMagic, sizeof luks::kMagic) != 0) return {};
  const uint16_t version = be16(h + 6);
  const uint64_t length = version == 1   ? luks::luks1Length(c)
                          : version == 2 ? luks::luks2Length(c)
                                         : 0;
  return length && length <= luks::kMaxHeaderArea && c.holds(length) ? Found{length, "LUKS"}
                                                                     : Found{};
}

}  // namespace mennick
